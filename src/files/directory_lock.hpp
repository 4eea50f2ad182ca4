// One writer per directory: a program run holds an exclusive lock on the
// directory it writes into (flock on the directory itself, so no lock file
// is created), from before its first file is touched until it ends. Once
// the lock is held, the temporary files that a killed run left behind are
// removed. Where the directory cannot be opened or its file system cannot
// lock, the run goes on without the lock.
#pragma once

namespace casegen {

class DirectoryLock {
public:
    DirectoryLock() = default;
    explicit DirectoryLock(int fd) : fd_(fd) {}
    ~DirectoryLock();
    DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DirectoryLock& operator=(DirectoryLock&&) = delete;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Locks the current directory; a Failure when another program holds the lock
// ("another casegen is writing in this directory"), which changes nothing.
DirectoryLock lock_output_directory();

}  // namespace casegen
