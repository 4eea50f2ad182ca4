// The directory a run set is written into, held by one program at a time.
// Locking it gives this object, which owns everything the program knows
// about the directory while it writes there: the lock, the names the
// directory held when it was locked, the files written so far and the count
// of file operations. Everything that writes, looks at or removes a file of
// the run set goes through it.
//
// One writer per directory: the program holds an exclusive lock on the file
// .casegen-lock in the directory, from before its first file is touched
// until this object goes. The lock file is opened for writing (an exclusive
// lock on a network file system needs that) and is kept: it holds nothing
// and is never removed, so that every run locks the same file; the lock
// taken is checked to be the file at that name. A run set is never written
// unlocked: where no lock can be had, the run fails.
//
// A run set is replaced whole or not at all. Every file of a call is written
// under a temporary name and staged; commit() then puts them all in place at
// once, retires the earlier run set's files and removes what the call asks.
// A call that fails or is killed before commit leaves the directory as it
// was, but for temporaries that the next call sweeps away; a call killed
// during commit leaves a commit marker (commit_marker.hpp), whose work the
// next call finishes as soon as it holds the lock.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/commit_marker.hpp"
#include "files/content_digest.hpp"
#include "files/file_operation.hpp"
#include "files/output_file.hpp"

namespace casegen {

// The lock file's name, in the directory it locks.
inline constexpr std::string_view lock_file_name = ".casegen-lock";

// A file written and closed under its temporary name, waiting to be put in
// place: its name, the step that wrote it, and its size and content digest.
struct StagedFile {
    FileStep file;
    std::string temporary;
    std::int64_t size = 0;
    std::uint64_t digest = 0;
};

class RunSetDirectory {
public:
    using Warn = std::function<void(const std::string&)>;

    // Locks the current directory, shown as `shown` in a diagnostic, and
    // finishes what a killed call left: the work of a commit marker, then
    // the sweep of temporaries. A Failure when another program holds the
    // lock ("another casegen is writing in this directory"), and "cannot
    // lock DIR: REASON" when the lock file cannot be opened or locked (it is
    // a symbolic link, a directory, not writable, or its file system has no
    // locks); either changes nothing. `warn` takes the warnings of the
    // directory's files (kept, not retired). `faults`, the tests' seam,
    // counts the directory's file operations when given, and must outlive
    // the object.
    static RunSetDirectory lock(std::string_view shown, Warn warn, FileFaults* faults = nullptr);

    // Lets the lock go; the temporaries of a call that never committed go too.
    ~RunSetDirectory();
    RunSetDirectory(RunSetDirectory&& other) noexcept;
    RunSetDirectory& operator=(RunSetDirectory&&) = delete;
    RunSetDirectory(const RunSetDirectory&) = delete;
    RunSetDirectory& operator=(const RunSetDirectory&) = delete;

    // A file of the run set, written under a temporary name and staged by
    // its close().
    OutputFile create(std::string_view name, std::string step);

    // A whole file in one call, staged.
    void write_file(std::string_view name, std::string step, std::string_view bytes);

    // Room for this many staged files in all: the list of them is then
    // made once, not moved as it grows.
    void expect_files(std::size_t count) { staged_.reserve(count); }

    // The files staged so far, in the order written.
    const std::vector<StagedFile>& staged() const { return staged_; }

    // An earlier file that commit() retires while its content is still the
    // one casegen wrote.
    struct Earlier {
        std::string name;
        FileContent content;
    };

    // Puts the staged files in place and retires the earlier run set: with
    // `sync`, first every byte of the run set to stable storage (syncfs of
    // the directory's file system), then the commit marker, the renames in
    // the order written, the earlier files retired (each only when it is a
    // regular file of the content listed; any other is kept with a warning),
    // the names `removed` removed, the directory synced and the marker
    // removed. Fails, with nothing put in place, when the lock file is no
    // longer the one locked.
    void commit(const std::vector<Earlier>& retired, const std::vector<std::string>& removed, bool sync);

    // False only when the directory is known to hold nothing at `name`: the
    // name is in the directory itself, was not in its listing at the lock,
    // and nothing has been put there since. Names are compared without
    // regard to ASCII case, so that a case-blind file system costs looks,
    // never skips one.
    bool may_hold_file(std::string_view name) const;

private:
    friend class OutputFile;
    RunSetDirectory(int lock_fd, std::string shown, Warn warn, FileFaults* faults);

    // For OutputFile: one operation begins; a file is staged.
    void begin_operation(const FileStep& file, const char* operation) {
        if (faults_ != nullptr) faults_->begin(file, operation);
    }
    void stage(StagedFile file) { staged_.push_back(std::move(file)); }
    const std::string& process() const { return process_; }

    void keep_listing(std::optional<std::vector<std::string>> entries);
    void note_put(std::string_view name);
    void check_lock_still_held() const;
    void finish_commit_left_behind();
    void write_marker(const CommitMarker& marker, bool sync);
    void carry_out(const CommitMarker& marker, bool recovering);
    void sync_directory(const char* what);

    int lock_fd_ = -1;
    std::string shown_;
    Warn warn_;
    FileFaults* faults_;
    std::string process_;  // this process's number, for temporary names
    // The names at the lock, folded to lower case; none kept when the
    // listing could not be read whole.
    bool listing_kept_ = false;
    std::unordered_set<std::string> names_;
    std::vector<StagedFile> staged_;
    bool committing_ = false;  // the marker stands: the staged files stay for the next call
};

}  // namespace casegen
