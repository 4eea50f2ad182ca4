#include "files/run_set_directory.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/failure.hpp"
#include "base/read_whole.hpp"
#include "base/retry.hpp"
#include "files/temporary_files.hpp"

namespace casegen {

namespace {

constexpr const char* putting_in_place = "putting the run set in place";
constexpr const char* retiring_step = "retiring the earlier run set's files";

// A marker is a line a file; no run set has one this large.
constexpr off_t largest_marker = off_t{256} << 20;

[[noreturn]] void fail_lock(std::string_view directory, std::string_view reason) {
    throw Failure("cannot lock " + printable(directory, 300) + ": " + std::string(lock_file_name) + ": " +
                  std::string(reason));
}

// The lock file is the first thing a call makes in the directory: when it
// cannot be made because the directory is closed to writing, that is what
// the user needs to hear.
[[noreturn]] void fail_lock_open(std::string_view directory, int error) {
    if ((error == EACCES || error == EPERM || error == EROFS) && ::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) != 0) {
        const std::string where = directory == "." ? "the current directory" : printable(directory, 300);
        throw Failure("cannot write in " + where + ": " + std::strerror(error) +
                      "; run casegen in a directory you may write in, or name one with -C DIR");
    }
    fail_lock(directory, std::strerror(error));
}

std::string folded(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A name of the directory itself: no path, not . or ...
bool is_plain_name(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

RunSetDirectory::RunSetDirectory(int lock_fd, std::string shown, Warn warn, FileFaults* faults)
    : lock_fd_(lock_fd), shown_(std::move(shown)), warn_(std::move(warn)), faults_(faults), process_(process_number()) {}

RunSetDirectory::RunSetDirectory(RunSetDirectory&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)),
      shown_(std::move(other.shown_)),
      warn_(std::move(other.warn_)),
      faults_(other.faults_),
      process_(std::move(other.process_)),
      listing_kept_(other.listing_kept_),
      names_(std::move(other.names_)),
      staged_(std::exchange(other.staged_, {})),
      committing_(other.committing_) {}

RunSetDirectory::~RunSetDirectory() {
    // A call that never came to commit leaves nothing of its own; one killed
    // or failed while committing leaves its files for the marker's next call.
    if (!committing_)
        for (const StagedFile& f : staged_) ::unlink(f.temporary.c_str());
    if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

RunSetDirectory RunSetDirectory::lock(std::string_view shown, Warn warn, FileFaults* faults) {
    const std::string name(lock_file_name);
    // Never through a symbolic link, and never waiting on a FIFO for a reader.
    constexpr int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    for (int attempt = 1;; ++attempt) {
        const int fd = retry_interrupted([&] { return ::open(name.c_str(), flags, 0666); });
        if (fd < 0) {
            const int error = errno;
            if (error == ELOOP) fail_lock(shown, "a symbolic link, not a regular file");
            if (error == ENXIO) fail_lock(shown, "not a regular file");
            fail_lock_open(shown, error);  // "Is a directory", "Permission denied", ...
        }
        RunSetDirectory directory(fd, std::string(shown), warn, faults);
        struct stat st {};
        if (::fstat(fd, &st) != 0) fail_lock(shown, std::strerror(errno));
        if (!S_ISREG(st.st_mode)) fail_lock(shown, "not a regular file");
        // A umask without the owner's write bit would leave a lock file that
        // the next run cannot open for writing.
        if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0) ::fchmod(fd, (st.st_mode & 07777) | S_IWUSR);
        if (retry_interrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
            if (errno == EWOULDBLOCK) throw Failure("another casegen is writing in this directory");
            fail_lock(shown, std::strerror(errno));
        }
        // The file locked must be the one at the name: one removed or
        // replaced since it was opened is a lock that the next program,
        // opening the name, never meets.
        struct stat at_name {};
        if (::lstat(name.c_str(), &at_name) == 0 && same_file(st, at_name)) {
            directory.finish_commit_left_behind();
            directory.keep_listing(remove_leftover_temporaries(AT_FDCWD));
            return directory;
        }
        if (attempt == 10) fail_lock(shown, "the lock file was replaced again and again while it was locked");
    }
}

void RunSetDirectory::check_lock_still_held() const {
    struct stat held {};
    struct stat at_name {};
    if (::fstat(lock_fd_, &held) != 0 || ::lstat(std::string(lock_file_name).c_str(), &at_name) != 0 ||
        !same_file(held, at_name))
        throw Failure("cannot put the run set in place in " + printable(shown_, 300) + ": its lock file " +
                      std::string(lock_file_name) +
                      " was removed or replaced while this call held it, so another casegen may be writing there;"
                      " nothing was put in place");
}

void RunSetDirectory::keep_listing(std::optional<std::vector<std::string>> entries) {
    names_.clear();
    listing_kept_ = entries.has_value();
    if (!entries) return;
    names_.reserve(entries->size());
    for (const std::string& entry : *entries) names_.insert(folded(entry));
}

bool RunSetDirectory::may_hold_file(std::string_view name) const {
    if (!listing_kept_ || !is_plain_name(name)) return true;
    return names_.contains(folded(name));
}

void RunSetDirectory::note_put(std::string_view name) {
    if (listing_kept_) names_.insert(folded(name));
}

OutputFile RunSetDirectory::create(std::string_view name, std::string step) {
    return OutputFile(this, name, std::move(step));
}

void RunSetDirectory::write_file(std::string_view name, std::string step, std::string_view bytes) {
    OutputFile file = create(name, std::move(step));
    file.write_out(bytes);
    file.close();
}

void RunSetDirectory::sync_directory(const char* what) {
    const FileStep file{shown_, what};
    begin_operation(file, "sync");
    // The lock file lies on the directory's file system: syncing that
    // system takes every file and name there to stable storage.
    if (::syncfs(lock_fd_) != 0) fail_operation(file, "sync", errno);
}

void RunSetDirectory::write_marker(const CommitMarker& marker, bool sync) {
    const FileStep file{std::string(commit_marker_name), putting_in_place};
    // Until it is renamed into place, the marker is a temporary file of this
    // call, removed whatever stops the writing.
    struct Temporary {
        std::string name;
        int fd = -1;
        ~Temporary() {
            if (fd >= 0) ::close(fd);
            if (!name.empty()) ::unlink(name.c_str());
        }
    } temporary{temporary_name(commit_marker_name, process_)};
    begin_operation(file, "create");
    ::unlink(temporary.name.c_str());
    temporary.fd = retry_interrupted([&] {
        return ::open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    });
    if (temporary.fd < 0) fail_operation(file, "create", errno);
    begin_operation(file, "write");
    write_whole(temporary.fd, commit_marker_text(marker), file);
    begin_operation(file, "close");
    if (::close(std::exchange(temporary.fd, -1)) != 0) fail_operation(file, "close", errno);
    begin_operation(file, "rename");
    if (::rename(temporary.name.c_str(), file.name.c_str()) != 0) fail_operation(file, "rename", errno);
    temporary.name.clear();
    committing_ = true;
    if (sync) sync_directory(putting_in_place);
}

void RunSetDirectory::commit(const std::vector<Earlier>& retired, const std::vector<std::string>& removed, bool sync) {
    check_lock_still_held();
    CommitMarker marker;
    marker.renames.reserve(staged_.size());
    for (const StagedFile& f : staged_) marker.renames.push_back({f.temporary, f.file.name});
    for (const Earlier& e : retired) marker.retired.push_back({e.name, e.content});
    marker.removed = removed;
    // The run set's bytes on disk before the marker that puts them in place.
    if (sync) sync_directory(putting_in_place);
    write_marker(marker, sync);
    carry_out(marker, false);
    if (sync) sync_directory(putting_in_place);
    const FileStep file{std::string(commit_marker_name), putting_in_place};
    begin_operation(file, "remove");
    if (::unlink(file.name.c_str()) != 0 && errno != ENOENT) fail_operation(file, "remove", errno);
    committing_ = false;
    staged_.clear();
}

void RunSetDirectory::carry_out(const CommitMarker& marker, bool recovering) {
    for (std::size_t k = 0; k < marker.renames.size(); ++k) {
        const CommitMarker::Rename& r = marker.renames[k];
        const FileStep file{r.name, recovering || k >= staged_.size() ? putting_in_place : staged_[k].file.step};
        if (recovering) {
            struct stat st {};
            if (::lstat(r.temporary.c_str(), &st) != 0) continue;  // put in place before the call was stopped
        }
        begin_operation(file, "rename");
        if (::rename(r.temporary.c_str(), r.name.c_str()) != 0) {
            if (!recovering) fail_operation(file, "rename", errno);
            warn_(printable(r.name) + " could not be put in place (" + std::strerror(errno) +
                  ") when finishing a stopped call's run set");
            continue;
        }
        note_put(r.name);
    }
    for (const CommitMarker::Retired& e : marker.retired) {
        const std::optional<FileContent> now = regular_file_content(e.name);
        if (!now) continue;
        if (*now != e.content) {
            warn_(printable(e.name) + " changed since casegen wrote it; kept");
            continue;
        }
        const FileStep file{e.name, retiring_step};
        begin_operation(file, "remove");
        if (::unlink(e.name.c_str()) != 0 && errno != ENOENT) {
            if (!recovering) fail_operation(file, "remove", errno);
            warn_(printable(e.name) + ": cannot remove: " + std::strerror(errno));
        }
    }
    for (const std::string& name : marker.removed) {
        const FileStep file{name, putting_in_place};
        begin_operation(file, "remove");
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
            if (!recovering) fail_operation(file, "remove", errno);
            warn_(printable(name) + ": cannot remove: " + std::strerror(errno));
        }
    }
}

void RunSetDirectory::finish_commit_left_behind() {
    const std::string name(commit_marker_name);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode)) {
        warn_(name + " is not a regular file; left alone");
        return;
    }
    std::optional<CommitMarker> marker;
    if (const int fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
        fd >= 0) {
        if (const std::optional<std::string> text = read_whole(fd, static_cast<std::size_t>(largest_marker)))
            marker = parse_commit_marker(*text);
        ::close(fd);
    }
    // Only names of this directory: temporaries to rename, plain names to
    // put them at, retire or remove.
    bool sound = marker.has_value();
    if (marker) {
        for (const CommitMarker::Rename& r : marker->renames)
            sound = sound && is_plain_name(r.temporary) && is_temporary_name(r.temporary) && is_plain_name(r.name);
        for (const CommitMarker::Retired& r : marker->retired) sound = sound && is_plain_name(r.name);
        for (const std::string& removed : marker->removed) sound = sound && is_plain_name(removed);
    }
    if (!sound) {
        warn_(name + " cannot be read; removed, and the temporary files of the call that left it with it");
    } else {
        warn_("finished putting in place the run set of a call that was stopped while it did");
        carry_out(*marker, true);
        sync_directory(putting_in_place);
    }
    const FileStep file{name, putting_in_place};
    begin_operation(file, "remove");
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) fail_operation(file, "remove", errno);
}

}  // namespace casegen
