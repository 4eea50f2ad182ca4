// The floor for writing a run set: writes the files of a reference directory
// into the current directory with nothing but open, write and close. Their
// bytes are read into memory first; the write phase alone is timed and
// printed in microseconds on standard output.
// Usage: write_only <reference-directory>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

bool read_whole(const std::filesystem::path& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(path)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <reference-directory>\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        files.emplace_back(entry.path().filename().string(), std::string());
        if (!read_whole(entry.path(), files.back().second)) {
            std::perror(entry.path().c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, bytes] : files) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::close(fd) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    std::printf("%.0f\n", std::chrono::duration<double, std::micro>(end - start).count());
    return 0;
}
