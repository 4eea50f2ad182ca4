// The directory a run set is written into, held by one program at a time.
// Locking it gives this object, which owns everything the program knows
// about the directory while it writes there: the lock, the names the
// directory held when it was locked, the states of the files closed since,
// the job list's open handle and the count of file operations. Everything
// that writes, looks at or removes a file of the run set goes through it.
//
// One writer per directory: the program holds an exclusive lock on the file
// .casegen-lock in the directory, from before its first file is touched
// until this object goes. The lock file is opened for writing (an exclusive
// lock on a network file system needs that) and is kept: it holds nothing
// and is never removed, so that every run locks the same file. Once the lock
// is held, the temporary files that a killed run left behind are removed. A
// run set is never written unlocked: where no lock can be had, the run fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/file_operation.hpp"
#include "files/file_state.hpp"
#include "files/output_file.hpp"

namespace casegen {

// The lock file's name, in the directory it locks.
inline constexpr std::string_view lock_file_name = ".casegen-lock";

// What this program left at a name it wrote: the file's state taken from its
// open handle right after its last byte went out, or none when the name was
// written otherwise since.
struct ClosedFile {
    std::string name;
    std::optional<FileState> state;
};

class RunSetDirectory {
public:
    // Locks the current directory, shown as `shown` in a diagnostic, and
    // sweeps what a killed run left. A Failure when another program holds
    // the lock ("another casegen is writing in this directory"), and "cannot
    // lock DIR: REASON" when the lock file cannot be opened or locked (it is
    // a symbolic link, a directory, not writable, or its file system has no
    // locks); either changes nothing. `faults`, the tests' seam, counts the
    // directory's file operations when given, and must outlive the object.
    static RunSetDirectory lock(std::string_view shown = ".", FileFaults* faults = nullptr);

    ~RunSetDirectory();  // lets the lock go
    RunSetDirectory(RunSetDirectory&& other) noexcept;
    RunSetDirectory& operator=(RunSetDirectory&&) = delete;
    RunSetDirectory(const RunSetDirectory&) = delete;
    RunSetDirectory& operator=(const RunSetDirectory&) = delete;

    // A file of the directory, written whole under a temporary name and put
    // in place by its close().
    OutputFile create(std::string_view name, std::string step);

    // A whole file in one call.
    void write_file(std::string_view name, std::string step, std::string_view bytes);

    // Like write_file, but the new file stays open, so that append() on the
    // same name writes through this handle without opening the file again
    // (which a read-only file would refuse).
    void write_file_kept_open(std::string_view name, std::string step, std::string_view bytes);

    // Appends bytes to the end of the named file with one write (O_APPEND),
    // whatever the file holds: a last line without a newline is continued,
    // a missing file is created with just these bytes. The file must be a
    // regular file; a symbolic link, directory, FIFO, device or socket at
    // the name is a failure.
    void append(std::string_view name, const std::string& step, std::string_view bytes);

    // Closes the handle that write_file_kept_open kept, if any, and checks
    // the close: a failure that only the close reports (on a network file
    // system) is an ordinary failure of `step`.
    void close_appends(std::string_view name, const std::string& step);

    // Removes the file at `name` (operation "remove"); nothing there is no
    // failure.
    void remove(const std::string& name, const std::string& step);

    // False only when the directory is known to hold nothing at `name`: the
    // name is in the directory itself, was not in its listing at the lock,
    // and no file has been put there since. Names are compared without
    // regard to ASCII case, so that a case-blind file system costs looks,
    // never skips one.
    bool may_hold_file(std::string_view name) const;

    // The state of a regular file at `name` (lstat: a link is no regular
    // file); none for anything else or nothing.
    std::optional<FileState> regular_file_state(const std::string& name) const;

    // From now on every file closed notes its state; anything noted before
    // is forgotten. Off until called: a call that keeps no record takes no
    // state. Room is made for `expected` notes at once.
    void start_noting_closed_files(std::size_t expected = 0);
    void stop_noting_closed_files();
    // The notes in the order taken; of several for one name, the last holds.
    const std::vector<ClosedFile>& closed_files() const { return closed_; }

private:
    friend class OutputFile;
    RunSetDirectory(int lock_fd, FileFaults* faults);

    // For OutputFile: one operation begins; the open file `fd` is about to
    // be put at `name`; a file has been put at `name`.
    void begin_operation(const FileStep& file, const char* operation) {
        if (faults_ != nullptr) faults_->begin(file, operation);
    }
    void note_closed(const std::string& name, int fd);
    void note_put(std::string_view name);
    const std::string& process() const { return process_; }

    void keep_listing(std::optional<std::vector<std::string>> entries);

    // The file last written by write_file_kept_open, still open for
    // appends, and which inode it is, so that an append only uses it while
    // the name still refers to that file.
    struct AppendHandle {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    int lock_fd_ = -1;
    FileFaults* faults_;
    std::string process_;  // this process's number, for temporary names
    // The names at the lock, folded to lower case; none kept when the
    // listing could not be read whole.
    bool listing_kept_ = false;
    std::unordered_set<std::string> names_;
    bool noting_ = false;
    std::vector<ClosedFile> closed_;
    AppendHandle append_;
};

}  // namespace casegen
