// Turns a directory that casegen wrote into a blob of all its files' bytes
// and a C++ source that links the blob in (.incbin) and lists each file's
// name, offset and size. The lock file is left out: the program that embeds
// the run set takes its own lock. Files are listed in name order.
// Usage: embed_run_set <directory> <blob> <source>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "embed_run_set: %s\n", what.c_str());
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <directory> <blob> <source>\n", argv[0]);
        return 2;
    }
    const fs::path directory = argv[1];
    const fs::path blob_path = fs::absolute(argv[2]);
    if (blob_path.string().find_first_of("\"\\\n") != std::string::npos)
        fail(blob_path.string() + ": a quote, backslash or newline in the path");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name == ".casegen-lock") continue;
        if (!entry.is_regular_file()) fail(name + ": not a regular file");
        names.push_back(name);
    }
    if (names.empty()) fail(directory.string() + ": no files");
    std::sort(names.begin(), names.end());

    std::ofstream blob(blob_path, std::ios::binary);
    std::string index;
    std::size_t offset = 0;
    for (const std::string& name : names) {
        std::ifstream in(directory / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) fail(name + ": cannot read");
        blob.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        index += "    {" + literal(name) + ", " + std::to_string(offset) + ", " + std::to_string(bytes.size()) + "},\n";
        offset += bytes.size();
    }
    blob.close();
    if (!blob) fail(blob_path.string() + ": cannot write");

    std::ofstream source(argv[3]);
    source << "// Written by embed_run_set from " << directory.string() << ": " << names.size() << " files, "
           << offset << " bytes.\n"
           << "#include \"embedded_run_set.hpp\"\n\n"
           << "asm(\".section .rodata.embedded_run_set, \\\"a\\\"\\n\"\n"
           << "    \".balign 64\\n\"\n"
           << "    \".globl embedded_run_set_bytes\\n\"\n"
           << "    \"embedded_run_set_bytes:\\n\"\n"
           << "    \".incbin \\\"" << blob_path.string() << "\\\"\\n\"\n"
           << "    \".previous\\n\");\n\n"
           << "const EmbeddedFile embedded_run_set[] = {\n"
           << index << "};\n"
           << "const std::size_t embedded_run_set_count = " << names.size() << ";\n";
    source.close();
    if (!source) fail(std::string(argv[3]) + ": cannot write");
    return 0;
}
