#include "files/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.hpp"
#include "base/retry.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

DirectoryLock lock_output_directory() {
    const int fd = retry_interrupted([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return DirectoryLock();  // an unreadable directory cannot be locked
    DirectoryLock lock(fd);
    if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) throw Failure("another casegen is writing in this directory");
        // The file system has no locks. Leftovers are still removed: should
        // another run be writing here all the same, losing its temporary
        // file makes its rename fail, never a name hold a cut file.
        remove_leftover_temporaries(fd);
        return DirectoryLock();
    }
    remove_leftover_temporaries(fd);
    return lock;
}

}  // namespace casegen
