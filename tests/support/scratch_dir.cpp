/*
 * Gives a test a temporary directory of its own and reads, writes and lists files in it.
 * ScratchDir and InDirectory each undo in the destructor what the constructor did. An InDirectory
 * declared after its ScratchDir is destroyed first, so the process has left the directory before
 * it is removed.
 */
#include "support/scratch_dir.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace casegen::testing {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "casegen-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the string's own buffer and
    // `pattern` then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> list_dir(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name != ".casegen-lock") names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

InDirectory::InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::filesystem::path source_path(const std::string& relative) {
    return std::filesystem::path(CASEGEN_SOURCE_DIR) / relative;
}

}  // namespace casegen::testing
