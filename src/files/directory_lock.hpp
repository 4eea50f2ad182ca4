// One writer per directory: a program run holds an exclusive lock on the
// file .casegen-lock in the directory it writes into, from before its first
// file is touched until it ends. The lock file is opened for writing (an
// exclusive lock on a network file system needs that) and is kept: it holds
// nothing and is never removed, so that every run locks the same file. Once
// the lock is held, the temporary files that a killed run left behind are
// removed. A run set is never written unlocked: where no lock can be had,
// the run fails.
#pragma once

#include <string_view>

namespace casegen {

// The lock file's name, in the directory it locks.
inline constexpr std::string_view lock_file_name = ".casegen-lock";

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

// Locks the current directory, shown as `directory` in a diagnostic. A
// Failure when another program holds the lock ("another casegen is writing
// in this directory"), and "cannot lock DIR: REASON" when the lock file
// cannot be opened or locked (it is a symbolic link, a directory, not
// writable, or its file system has no locks); either changes nothing.
DirectoryLock lock_output_directory(std::string_view directory = ".");

}  // namespace casegen
