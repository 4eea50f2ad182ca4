#include "files/run_set_directory.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/failure.hpp"
#include "base/retry.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

namespace {

[[noreturn]] void fail_lock(std::string_view directory, std::string_view reason) {
    throw Failure("cannot lock " + printable(directory, 300) + ": " + std::string(lock_file_name) + ": " +
                  std::string(reason));
}

std::string folded(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Closes a descriptor that a failure leaves behind.
class ClosedOnExit {
public:
    explicit ClosedOnExit(int fd) : fd_(fd) {}
    ~ClosedOnExit() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedOnExit(const ClosedOnExit&) = delete;
    ClosedOnExit& operator=(const ClosedOnExit&) = delete;
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

RunSetDirectory::RunSetDirectory(int lock_fd, FileFaults* faults)
    : lock_fd_(lock_fd), faults_(faults), process_(process_number()) {}

RunSetDirectory::RunSetDirectory(RunSetDirectory&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)),
      faults_(other.faults_),
      process_(std::move(other.process_)),
      listing_kept_(other.listing_kept_),
      names_(std::move(other.names_)),
      noting_(other.noting_),
      closed_(std::move(other.closed_)),
      append_(std::exchange(other.append_, AppendHandle{})) {}

RunSetDirectory::~RunSetDirectory() {
    if (append_.fd >= 0) ::close(append_.fd);
    if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

RunSetDirectory RunSetDirectory::lock(std::string_view shown, FileFaults* faults) {
    const std::string name(lock_file_name);
    // Never through a symbolic link, and never waiting on a FIFO for a reader.
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), flags, 0666); });
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) fail_lock(shown, "a symbolic link, not a regular file");
        if (error == ENXIO) fail_lock(shown, "not a regular file");
        fail_lock(shown, std::strerror(error));  // "Is a directory", "Permission denied", ...
    }
    RunSetDirectory directory(fd, faults);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_lock(shown, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail_lock(shown, "not a regular file");
    // A umask without the owner's write bit would leave a lock file that the
    // next run cannot open for writing.
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
    if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) throw Failure("another casegen is writing in this directory");
        fail_lock(shown, std::strerror(errno));
    }
    directory.keep_listing(remove_leftover_temporaries(AT_FDCWD));
    return directory;
}

void RunSetDirectory::keep_listing(std::optional<std::vector<std::string>> entries) {
    names_.clear();
    listing_kept_ = entries.has_value();
    if (!entries) return;
    names_.reserve(entries->size());
    for (const std::string& entry : *entries) names_.insert(folded(entry));
}

bool RunSetDirectory::may_hold_file(std::string_view name) const {
    if (!listing_kept_ || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return true;
    return names_.contains(folded(name));
}

void RunSetDirectory::note_put(std::string_view name) {
    if (listing_kept_) names_.insert(folded(name));
}

std::optional<FileState> RunSetDirectory::regular_file_state(const std::string& name) const {
    if (!may_hold_file(name)) return std::nullopt;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return file_state_of(st);
}

OutputFile RunSetDirectory::create(std::string_view name, std::string step) {
    return OutputFile(this, name, std::move(step));
}

void RunSetDirectory::write_file(std::string_view name, std::string step, std::string_view bytes) {
    OutputFile file = create(name, std::move(step));
    file.write_out(bytes);
    file.close();
}

void RunSetDirectory::write_file_kept_open(std::string_view name, std::string step, std::string_view bytes) {
    OutputFile file = create(name, std::move(step));
    file.write_out(bytes);
    file.put_in_place();
    const int fd = std::exchange(file.fd_, -1);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);  // appends then open the file by name
        return;
    }
    if (append_.fd >= 0) ::close(append_.fd);
    append_ = {fd, st.st_dev, st.st_ino};
}

void RunSetDirectory::append(std::string_view name, const std::string& step, std::string_view bytes) {
    const FileStep file{std::string(strip_blanks(name)), step};
    begin_operation(file, "open");
    struct stat st {};
    const bool exists = ::lstat(file.name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) fail_operation(file, "open", errno);
    if (exists && !S_ISREG(st.st_mode)) fail_not_regular(file, st.st_mode);
    if (exists && append_.fd >= 0 && st.st_dev == append_.device && st.st_ino == append_.inode) {
        begin_operation(file, "write");
        write_whole(append_.fd, bytes, file);
        return;
    }

    // O_NONBLOCK: a FIFO put at the name since the look must not hang the
    // open waiting for a reader.
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int opened_fd = retry_interrupted([&] { return ::open(file.name.c_str(), flags, new_file_mode(bytes)); });
    if (opened_fd < 0) {
        // A link or a FIFO without a reader, put at the name since the look.
        if (errno == ELOOP) fail_not_regular(file, S_IFLNK);
        if (errno == ENXIO) fail_not_regular(file, S_IFIFO);
        fail_operation(file, "open", errno);
    }
    note_put(file.name);  // the open may have made it
    if (noting_) closed_.push_back({file.name, std::nullopt});
    ClosedOnExit guard(opened_fd);
    struct stat opened {};
    if (::fstat(opened_fd, &opened) != 0) fail_operation(file, "open", errno);
    if (!S_ISREG(opened.st_mode)) fail_not_regular(file, opened.st_mode);
    begin_operation(file, "write");
    write_whole(opened_fd, bytes, file);
    begin_operation(file, "close");
    if (::close(guard.release()) != 0) fail_operation(file, "close", errno);
}

void RunSetDirectory::close_appends(std::string_view name, const std::string& step) {
    if (append_.fd < 0) return;
    const FileStep file{std::string(strip_blanks(name)), step};
    note_closed(file.name, append_.fd);
    begin_operation(file, "close");
    if (::close(std::exchange(append_.fd, -1)) != 0) fail_operation(file, "close", errno);
}

void RunSetDirectory::remove(const std::string& name, const std::string& step) {
    const FileStep file{name, step};
    begin_operation(file, "remove");
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) fail_operation(file, "remove", errno);
}

void RunSetDirectory::start_noting_closed_files(std::size_t expected) {
    closed_.clear();
    closed_.reserve(expected);
    noting_ = true;
}

void RunSetDirectory::stop_noting_closed_files() {
    closed_.clear();
    noting_ = false;
}

void RunSetDirectory::note_closed(const std::string& name, int fd) {
    if (!noting_) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        closed_.push_back({name, std::nullopt});
        return;
    }
    closed_.push_back({name, file_state_of(st)});
}

}  // namespace casegen
