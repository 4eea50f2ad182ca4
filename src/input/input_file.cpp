#include "input/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/failure.hpp"
#include "base/retry.hpp"

namespace casegen {

namespace {

// Closes the file when the last reader of it is gone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

LineInput open_input_file(const std::string& path, std::string_view step) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_file(path, "open", errno, step);
    auto file = std::make_shared<Descriptor>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail_file(path, "open", errno, step);
    // A directory opens for reading but has no lines to give.
    if (S_ISDIR(info.st_mode)) fail_file(path, "open", EISDIR, step);
    return LineInput(
        [file](char* out, std::size_t n) -> std::ptrdiff_t {
            return retry_interrupted([&] { return ::read(file->fd(), out, n); });
        },
        printable(path, 300));
}

}  // namespace casegen
