#include "files/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/failure.hpp"
#include "base/retry.hpp"
#include "files/names_at_lock.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

namespace {

[[noreturn]] void fail_lock(std::string_view directory, std::string_view reason) {
    throw Failure("cannot lock " + printable(directory, 300) + ": " + std::string(lock_file_name) + ": " +
                  std::string(reason));
}

}  // namespace

DirectoryLock::~DirectoryLock() {
    if (fd_ < 0) return;
    forget_names_at_lock();  // another program may write here once the lock is let go
    ::close(fd_);            // releases the lock
}

DirectoryLock lock_output_directory(std::string_view directory) {
    const std::string name(lock_file_name);
    // Never through a symbolic link, and never waiting on a FIFO for a reader.
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), flags, 0666); });
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) fail_lock(directory, "a symbolic link, not a regular file");
        if (error == ENXIO) fail_lock(directory, "not a regular file");
        fail_lock(directory, std::strerror(error));  // "Is a directory", "Permission denied", ...
    }
    DirectoryLock lock(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail_lock(directory, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail_lock(directory, "not a regular file");
    // A umask without the owner's write bit would leave a lock file that the
    // next run cannot open for writing.
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
    if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) throw Failure("another casegen is writing in this directory");
        fail_lock(directory, std::strerror(errno));
    }
    keep_names_at_lock(remove_leftover_temporaries(AT_FDCWD));
    return lock;
}

}  // namespace casegen
