// The floor for writing a run set: writes the files of a run set embedded in
// the program (embedded_run_set.hpp), each once, into the current directory
// with casegen's own sequence and nothing else. It takes the directory's lock
// (open .casegen-lock, flock) and looks through the directory for leftover
// temporaries; then every file is created under the temporary name
// .casegen-tmp-<pid>-<name> (O_EXCL; mode 0777 for a script starting with
// "#!", 0666 otherwise, less the umask), written, closed and renamed over its
// name. Linked statically, like casegen.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "embedded_run_set.hpp"

namespace {

[[noreturn]] void fail(const std::string& name, const char* operation) {
    std::fprintf(stderr, "write_run_set: %s: %s: %s\n", name.c_str(), operation, std::strerror(errno));
    std::exit(1);
}

void write_whole(int fd, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(name, "write");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

int main() {
    const int lock = ::open(".casegen-lock", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (lock < 0) fail(".casegen-lock", "open");
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) fail(".casegen-lock", "flock");
    DIR* dir = ::opendir(".");
    if (dir == nullptr) fail(".", "opendir");
    std::size_t leftovers = 0;
    while (const dirent* entry = ::readdir(dir)) leftovers += std::strncmp(entry->d_name, ".casegen-tmp-", 13) == 0;
    ::closedir(dir);
    if (leftovers != 0) {
        std::fprintf(stderr, "write_run_set: leftover temporaries: run it in a fresh directory\n");
        return 1;
    }

    const std::string prefix = ".casegen-tmp-" + std::to_string(static_cast<long long>(::getpid())) + "-";
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    std::string temporary;
    for (std::size_t i = 0; i < embedded_run_set_count; ++i) {
        const EmbeddedFile& file = embedded_run_set[i];
        const std::string_view bytes(embedded_run_set_bytes + file.offset, file.size);
        temporary = prefix;
        temporary += file.name;
        const int fd = ::open(temporary.c_str(), flags, bytes.starts_with("#!") ? 0777 : 0666);
        if (fd < 0) fail(temporary, "create");
        write_whole(fd, bytes, temporary);
        if (::close(fd) != 0) fail(temporary, "close");
        if (::rename(temporary.c_str(), file.name) != 0) fail(file.name, "rename");
    }
    return ::close(lock) == 0 ? 0 : 1;
}
