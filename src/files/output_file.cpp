#include "files/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.hpp"
#include "base/retry.hpp"
#include "files/closed_file_states.hpp"
#include "files/names_at_lock.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

namespace {

// The buffer of pending records goes from each file to the next, so that a
// file's records gather without the string growing, and copying, as they
// come.
thread_local ByteBuffer spare_pending;

// Read, write and execute for owner, group and others: what a replacement
// takes over from the file it replaces.
constexpr mode_t permission_bits = 0777;

std::string_view strip_blanks(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// Mode asked for at creation; the umask takes its bits off.
mode_t new_file_mode(std::string_view first_bytes) { return first_bytes.starts_with("#!") ? 0777 : 0666; }

void write_whole(int fd, std::string_view bytes, const FileStep& file) {
    while (!bytes.empty()) {
        const ssize_t n = retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0) fail_operation(file, "write", errno);
        if (n == 0) fail_operation(file, "write", EIO);  // a regular file takes at least one byte
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The file last put in place by close_keeping_open_for_appends, still open
// for appends, and which inode it is, so that an append only uses it while
// the name still refers to that file.
struct AppendHandle {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    bool is(const struct stat& st) const { return fd >= 0 && st.st_dev == device && st.st_ino == inode; }
    void replace(int new_fd, const struct stat& st) {
        if (fd >= 0) ::close(fd);
        fd = new_fd;
        device = st.st_dev;
        inode = st.st_ino;
    }
    int release() {
        const int kept = fd;
        fd = -1;
        return kept;
    }
};
AppendHandle append_handle;

// Closes a descriptor that a failure leaves behind.
class ClosedOnExit {
public:
    explicit ClosedOnExit(int fd) : fd_(fd) {}
    ~ClosedOnExit() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedOnExit(const ClosedOnExit&) = delete;
    ClosedOnExit& operator=(const ClosedOnExit&) = delete;
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

OutputFile::OutputFile(std::string_view name, std::string step)
    : file_{std::string(strip_blanks(name)), std::move(step)} {
    pending_.swap(spare_pending);
    pending_.clear();
    pending_.reserve(flush_threshold + 4096);
    if (std::optional<struct stat> existing = examine_output_name(file_)) {
        replaces_ = true;
        old_permissions_ = existing->st_mode & permission_bits;
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (pending_.capacity() > spare_pending.capacity()) {
        pending_.clear();
        pending_.swap(spare_pending);
    }
}

void OutputFile::write(const RecordTemplate& tmpl, std::initializer_list<Item> items) {
    render_records(pending_, tmpl, items);
    if (pending_.size() >= flush_threshold) flush();
}

std::optional<std::string_view> OutputFile::contents_so_far() const {
    // The new file is created by the first flush.
    if (fd_ >= 0) return std::nullopt;
    return pending_.view();
}

void OutputFile::create() {
    // O_APPEND: the file may go on as the job list's append handle.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    const std::string temporary = temporary_name(file_.name);
    const mode_t mode = new_file_mode(pending_.view());
    begin_operation(file_, "create");
    auto open_new = [&] { return retry_interrupted([&] { return ::open(temporary.c_str(), flags, mode); }); };
    int fd = open_new();
    if (fd < 0 && errno == EEXIST) {
        // Left by a killed program with this process number: no running
        // program writes under it.
        ::unlink(temporary.c_str());
        fd = open_new();
    }
    if (fd < 0) fail_operation(file_, "create", errno);
    fd_ = fd;
    temporary_ = temporary;
    if (replaces_) {
        begin_operation(file_, "set permissions");
        if (::fchmod(fd_, old_permissions_) != 0) fail_operation(file_, "set permissions", errno);
    }
}

void OutputFile::flush() {
    if (fd_ < 0) create();
    if (pending_.empty()) return;
    begin_operation(file_, "write");
    write_whole(fd_, pending_.view(), file_);
    pending_.clear();
}

void OutputFile::put_in_place() {
    begin_operation(file_, "rename");
    if (::rename(temporary_.c_str(), file_.name.c_str()) != 0) fail_operation(file_, "rename", errno);
    note_file_put(file_.name);
    temporary_.clear();
}

void OutputFile::close() {
    flush();
    note_closed_file(file_.name, fd_);
    begin_operation(file_, "close");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail_operation(file_, "close", errno);
    put_in_place();
}

void OutputFile::close_keeping_open_for_appends() {
    flush();
    put_in_place();
    struct stat st {};
    const int fd = fd_;
    fd_ = -1;
    if (::fstat(fd, &st) == 0) {
        append_handle.replace(fd, st);
    } else {
        ::close(fd);  // appends then open the file by name
    }
}

void append_records(std::string_view name, const std::string& step, const RecordTemplate& tmpl,
                    std::initializer_list<Item> items) {
    const FileStep file{std::string(strip_blanks(name)), step};
    std::string bytes;
    render_records(bytes, tmpl, items);

    begin_operation(file, "open");
    struct stat st {};
    const bool exists = ::lstat(file.name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) fail_operation(file, "open", errno);
    if (exists && !S_ISREG(st.st_mode)) fail_not_regular(file, st.st_mode);
    if (exists && append_handle.is(st)) {
        begin_operation(file, "write");
        write_whole(append_handle.fd, bytes, file);
        return;
    }

    // O_NONBLOCK: a FIFO put at the name since the look must not hang the
    // open waiting for a reader.
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int opened_fd =
        retry_interrupted([&] { return ::open(file.name.c_str(), flags, new_file_mode(bytes)); });
    if (opened_fd < 0) {
        // A link or a FIFO without a reader, put at the name since the look.
        if (errno == ELOOP) fail_not_regular(file, S_IFLNK);
        if (errno == ENXIO) fail_not_regular(file, S_IFIFO);
        fail_operation(file, "open", errno);
    }
    note_file_put(file.name);  // the open may have made it
    forget_closed_file(file.name);
    ClosedOnExit guard(opened_fd);
    struct stat opened {};
    if (::fstat(opened_fd, &opened) != 0) fail_operation(file, "open", errno);
    if (!S_ISREG(opened.st_mode)) fail_not_regular(file, opened.st_mode);
    begin_operation(file, "write");
    write_whole(opened_fd, bytes, file);
    begin_operation(file, "close");
    if (::close(guard.release()) != 0) fail_operation(file, "close", errno);
}

void close_appends(std::string_view name, const std::string& step) {
    if (append_handle.fd < 0) return;
    const FileStep file{std::string(strip_blanks(name)), step};
    note_closed_file(file.name, append_handle.fd);
    begin_operation(file, "close");
    if (::close(append_handle.release()) != 0) fail_operation(file, "close", errno);
}

}  // namespace casegen
