/*
 * Gives file operations their shared pieces: name trimming, the creation mode, a write that goes
 * on until every byte is out, and the thrown diagnostics. An injected failure leaves through the
 * same fail_operation as a real one, so callers see no difference between them.
 */
#include "files/file_operation.hpp"

#include <signal.h>
#include <unistd.h>

#include "base/failure.hpp"
#include "base/retry.hpp"

namespace casegen {

std::string_view strip_blanks(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

mode_t new_file_mode(std::string_view first_bytes) { return first_bytes.starts_with("#!") ? 0777 : 0666; }

void write_whole(int fd, std::string_view bytes, const FileStep& file) {
    while (!bytes.empty()) {
        const ssize_t n = retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0) fail_operation(file, "write", errno);
        if (n == 0) fail_operation(file, "write", EIO);  // a regular file takes at least one byte
        // One write may take fewer bytes than offered: with 10 offered and 4 taken, the next round
        // offers the last 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileFaults::begin(const FileStep& file, const char* operation) {
    ++count_;
    // Comparing for equality makes the fault strike once: with at_ 3, operations 1, 2 and 4 go
    // ahead.
    if (fault_ == Fault::none || count_ != at_) return;
    if (fault_ == Fault::kill) ::kill(::getpid(), SIGKILL);
    fail_operation(file, operation, error_);
}

void fail_operation(const FileStep& file, const char* operation, int error_number) {
    fail_file(file.name, operation, error_number, file.step);
}

void fail_not_regular(const FileStep& file, mode_t type) {
    // A directory keeps the system's own words, as it always has.
    if (S_ISDIR(type)) fail_operation(file, "open", EISDIR);
    fail_file_reason(file.name, "open", "not a regular file", file.step);
}

}  // namespace casegen
