#include "textrec/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textrec/failure.hpp"

namespace casegen {

namespace {

std::int64_t operation_count = 0;
std::int64_t failing_operation = 0;

// Counts one file operation; true when the test seam says it must fail.
bool injected_failure() {
    ++operation_count;
    if (failing_operation != 0 && operation_count == failing_operation) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string_view strip_blanks(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// Pending records are written out once this much has gathered.
constexpr std::size_t flush_threshold = 1 << 16;

}  // namespace

namespace io_faults {
void fail_at(std::int64_t k) {
    operation_count = 0;
    failing_operation = k;
}
std::int64_t operations() { return operation_count; }
}  // namespace io_faults

OutputFile::OutputFile(std::string_view name, std::string step)
    : name_(strip_blanks(name)), step_(std::move(step)) {
    if (injected_failure()) fail_file(name_, "open", errno, step_);
    do {
        fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail_file(name_, "open", errno, step_);
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (regular_) size_at_open_ = st.st_size;
}

OutputFile::~OutputFile() {
    // Reached open only when a failure is on its way out; that failure is
    // the one reported.
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::read_to_end() {
    if (!regular_) return;
    char buffer[1 << 14];
    while (true) {
        if (injected_failure()) fail_file(name_, "read", errno, step_);
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_file(name_, "read", errno, step_);
        if (n == 0) break;
        position_ += n;
    }
}

void OutputFile::write(const RecordTemplate& tmpl, std::initializer_list<Item> items) {
    render_records(pending_, tmpl, items);
    if (pending_.size() >= flush_threshold) flush();
}

void OutputFile::flush() {
    if (!cut_) {
        // The first write cuts the file where it begins; devices and pipes
        // have nothing to cut, and neither has a file that ends there.
        cut_ = true;
        if (regular_ && size_at_open_ > position_) {
            if (injected_failure()) fail_file(name_, "cut", errno, step_);
            if (::ftruncate(fd_, static_cast<off_t>(position_)) != 0)
                fail_file(name_, "cut", errno, step_);
        }
    }
    if (pending_.empty()) return;
    if (injected_failure()) fail_file(name_, "write", errno, step_);
    std::size_t done = 0;
    while (done < pending_.size()) {
        ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_file(name_, "write", errno, step_);
        done += static_cast<std::size_t>(n);
    }
    position_ += static_cast<std::int64_t>(done);
    pending_.clear();
}

void OutputFile::close() {
    if (!pending_.empty()) flush();
    int fd = fd_;
    fd_ = -1;
    bool injected = injected_failure();
    if (::close(fd) != 0 || injected) fail_file(name_, "close", injected ? EIO : errno, step_);
}

}  // namespace casegen
