/*
 * Builds the names files carry until they are renamed into place, recognises such names, and
 * sweeps a directory of them. Builder and recogniser must agree on the form. The sweep ignores
 * whose process number a name holds, so it must run under the directory lock, before this process
 * stages anything.
 */
#include "files/temporary_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/retry.hpp"

namespace casegen {

namespace {
constexpr std::string_view prefix = ".casegen-tmp-";
}  // namespace

std::string process_number() { return std::to_string(static_cast<long long>(::getpid())); }

std::string temporary_name(std::string_view name, std::string_view process) {
    const std::size_t slash = name.rfind('/');
    // "out/a.txt" for process "12" becomes "out/.casegen-tmp-12-a.txt": the same directory, since
    // rename cannot cross file systems.
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    std::string temporary(name.substr(0, base));
    temporary += prefix;
    temporary += process;
    temporary += '-';
    temporary += name.substr(base);
    return temporary;
}

bool is_temporary_name(std::string_view entry) {
    if (!entry.starts_with(prefix)) return false;
    entry.remove_prefix(prefix.size());
    std::size_t digits = 0;
    while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
    // Something must follow the dash: after the prefix, "12-" fails (3 < 3) and "12-a" passes.
    return digits > 0 && digits + 1 < entry.size() && entry[digits] == '-';
}

std::optional<std::vector<std::string>> remove_leftover_temporaries(int dir_fd) {
    // The listing gets a descriptor of its own: closedir closes it.
    const int listing_fd = retry_interrupted([&] { return ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (listing_fd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(listing_fd);
    if (dir == nullptr) {
        ::close(listing_fd);
        return std::nullopt;
    }
    std::vector<std::string> others;
    bool whole = true;
    while (true) {
        // readdir returns null both at the end and on error; only errno, cleared before each call,
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            whole = errno == 0;
            break;
        }
        if (!is_temporary_name(entry->d_name)) {
            others.emplace_back(entry->d_name);
            continue;
        }
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(dir_fd, entry->d_name, 0);
        } else {
            others.emplace_back(entry->d_name);  // not removed: still there
        }
    }
    ::closedir(dir);
    // A partial list would make may_hold_file deny files that exist.
    if (!whole) return std::nullopt;
    return others;
}

}  // namespace casegen
