/*
 * Builds a file's new content under a temporary name and hands it over only on close. The
 * constructor looks at what stands at the name; write gathers small pieces and passes blocks to
 * write_out, which creates the temporary file at its first call and keeps size and digest in step
 * with the bytes written. Close then renames the file itself or stages it with its
 * RunSetDirectory, to which begin also reports each operation beforehand.
 */
#include "files/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/retry.hpp"
#include "files/run_set_directory.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

namespace {

// Read, write and execute for owner, group and others: what a replacement
// takes over from the file it replaces.
constexpr mode_t permission_bits = 0777;

}  // namespace

OutputFile::OutputFile(std::string_view name, std::string step) : OutputFile(nullptr, name, std::move(step)) {}

OutputFile::OutputFile(RunSetDirectory* directory, std::string_view name, std::string step)
    : directory_(directory), file_{std::string(strip_blanks(name)), std::move(step)} {
    begin("open");
    if (directory_ != nullptr && !directory_->may_hold_file(file_.name)) return;
    struct stat st {};
    if (::lstat(file_.name.c_str(), &st) != 0) {
        if (errno == ENOENT) return;
        fail_operation(file_, "open", errno);
    }
    if (S_ISLNK(st.st_mode)) return;  // the link is replaced, never followed
    if (!S_ISREG(st.st_mode)) fail_not_regular(file_, st.st_mode);
    replaces_ = true;
    old_permissions_ = st.st_mode & permission_bits;
}

// Clearing the source's temporary name and descriptor keeps its destructor from closing or
// unlinking what this object now holds.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : directory_(other.directory_),
      file_(std::move(other.file_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      pending_(std::move(other.pending_)),
      size_(other.size_),
      digest_(std::move(other.digest_)),
      replaces_(other.replaces_),
      old_permissions_(other.old_permissions_),
      fd_(std::exchange(other.fd_, -1)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::begin(const char* operation) {
    if (directory_ != nullptr) directory_->begin_operation(file_, operation);
}

void OutputFile::write(std::string_view bytes) {
    // With 65,000 bytes pending, 1,000 more reach the threshold of 65,536: the pending ones are
    // flushed first, then the new ones go out directly, which keeps their order.
    if (pending_.size() + bytes.size() < flush_threshold) {
        pending_.append(bytes);
        return;
    }
    if (!pending_.empty()) flush();
    write_out(bytes);
}

void OutputFile::create(std::string_view first_bytes) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    std::string temporary =
        temporary_name(file_.name, directory_ != nullptr ? directory_->process() : process_number());
    const mode_t mode = new_file_mode(first_bytes);
    begin("create");
    auto open_new = [&] { return retry_interrupted([&] { return ::open(temporary.c_str(), flags, mode); }); };
    int fd = open_new();
    if (fd < 0 && errno == EEXIST) {
        // Left by a killed program with this process number: no running
        // program writes under it.
        ::unlink(temporary.c_str());
        fd = open_new();
    }
    if (fd < 0) fail_operation(file_, "create", errno);
    // Held by the object from here on, so that its destructor cleans up if a later step throws.
    fd_ = fd;
    temporary_ = std::move(temporary);
    if (replaces_) {
        begin("set permissions");
        // The umask takes bits off the mode given to open but not off fchmod's, so the old
        // permissions come back exactly.
        if (::fchmod(fd_, old_permissions_) != 0) fail_operation(file_, "set permissions", errno);
    }
}

void OutputFile::write_out(std::string_view bytes) {
    // Stands before the test for empty bytes, so that the flush in close creates the file even
    // when nothing was written.
    if (fd_ < 0) create(bytes);
    if (bytes.empty()) return;
    begin("write");
    write_whole(fd_, bytes, file_);
    digest_.add(bytes);
    size_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::flush() {
    write_out(pending_);
    pending_.clear();
}

void OutputFile::close() {
    flush();
    begin("close");
    // Given up before the call, so that the destructor does not close the same descriptor again
    // when this close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail_operation(file_, "close", errno);
    if (directory_ != nullptr) {
        directory_->stage({file_, std::exchange(temporary_, std::string()), size_, digest_.value()});
        return;
    }
    begin("rename");
    if (::rename(temporary_.c_str(), file_.name.c_str()) != 0) fail_operation(file_, "rename", errno);
    // Cleared only once the rename has succeeded; until then the destructor still has to remove
    // the temporary file.
    temporary_.clear();
}

}  // namespace casegen
