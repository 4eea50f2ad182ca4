// Lists a directory that casegen wrote as a C++ source of its files' names
// and sizes, and whether each is a script, for write_floor. The lock file is
// left out: the floor takes its own lock. Files are listed in name order.
// Usage: list_run_set <directory> <source>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "list_run_set: %s\n", what.c_str());
    std::exit(1);
}

// A C++ string literal for a file name (names casegen writes are printable).
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < ' ' || c > '~') fail("unexpected byte in the name " + text);
        out += c;
    }
    return out + '"';
}

bool begins_with_hash_bang(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[2] = {};
    in.read(head, 2);
    return in.gcount() == 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <directory> <source>\n", argv[0]);
        return 2;
    }
    const fs::path directory = argv[1];
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name == ".casegen-lock") continue;
        if (!entry.is_regular_file()) fail(name + ": not a regular file");
        names.push_back(name);
    }
    if (names.empty()) fail(directory.string() + ": no files");
    std::sort(names.begin(), names.end());

    std::string index;
    std::uintmax_t bytes = 0;
    for (const std::string& name : names) {
        const std::uintmax_t size = fs::file_size(directory / name);
        bytes += size;
        index += "    {" + literal(name) + ", " + std::to_string(size) + ", " +
                 (begins_with_hash_bang(directory / name) ? "true" : "false") + "},\n";
    }
    std::ofstream source(argv[2]);
    source << "// Written by list_run_set from " << directory.string() << ": " << names.size() << " files, "
           << bytes << " bytes.\n"
           << "#include \"run_set_sizes.hpp\"\n\n"
           << "const SizedFile run_set_files[] = {\n"
           << index << "};\n"
           << "const std::size_t run_set_file_count = " << names.size() << ";\n";
    source.close();
    if (!source) fail(std::string(argv[2]) + ": cannot write");
    return 0;
}
