// Test helpers for files: a fresh temporary directory that removes itself,
// and whole-file reading.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace casegen::testing {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& content);
// Names of the entries of a directory, sorted, without the lock file
// .casegen-lock that every run leaves in its directory (the tests of the
// lock look at it by name).
std::vector<std::string> list_dir(const std::filesystem::path& dir);

// Makes `dir` the current directory for the life of the object.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// Path of a file shipped with the sources (examples, golden files).
std::filesystem::path source_path(const std::string& relative);

}  // namespace casegen::testing
