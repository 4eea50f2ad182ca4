// The floor for writing a run set: the least any program must do to leave
// the same files. It writes the names and sizes of a run set that casegen
// wrote once (run_set_sizes.hpp, made at build time), with casegen's own
// file sequence and nothing else: it takes the directory's lock (open
// .casegen-lock, flock), creates every file under the temporary name
// .casegen-tmp-<pid>-<name> (O_EXCL; mode 0777 for a script, 0666
// otherwise, less the umask), writes its size in bytes from one buffer
// filled once (as large as the largest file, at most 1 MiB), closes it and
// renames it over its name. Linked statically, like casegen.
//
// With --stage it writes every file under its temporary name first and then
// renames them all, in the same order: the sequence of a run set that is put
// in place whole. --stage --sync=syncfs adds one syncfs of the directory's
// file system once all are written, before the renames, as casegen syncs a
// run set; --stage --sync=fsync syncs each file before it is closed, the
// other way to get them to the disk, for comparison.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run_set_sizes.hpp"

namespace {

[[noreturn]] void fail(const std::string& name, const char* operation) {
    std::fprintf(stderr, "write_floor: %s: %s: %s\n", name.c_str(), operation, std::strerror(errno));
    std::exit(1);
}

constexpr std::size_t largest_buffer = std::size_t{1} << 20;
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

enum class Sync { none, syncfs, fsync };

void write_file(const std::string& temporary, const SizedFile& file, const std::vector<char>& buffer, Sync sync) {
    const int fd = ::open(temporary.c_str(), create_flags, file.script ? 0777 : 0666);
    if (fd < 0) fail(temporary, "create");
    std::size_t left = file.size;
    while (left > 0) {
        const std::size_t chunk = left < buffer.size() ? left : buffer.size();
        const ssize_t n = ::write(fd, buffer.data(), chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(temporary, "write");
        left -= static_cast<std::size_t>(n);
    }
    if (sync == Sync::fsync && ::fsync(fd) != 0) fail(temporary, "fsync");
    if (::close(fd) != 0) fail(temporary, "close");
}

}  // namespace

int main(int argc, char** argv) {
    const bool stage = argc >= 2 && std::strcmp(argv[1], "--stage") == 0;
    Sync sync = Sync::none;
    if (argc == 3 && std::strcmp(argv[2], "--sync=syncfs") == 0) sync = Sync::syncfs;
    if (argc == 3 && std::strcmp(argv[2], "--sync=fsync") == 0) sync = Sync::fsync;
    if (argc > 3 || (argc >= 2 && !stage) || (argc == 3 && sync == Sync::none)) {
        std::fprintf(stderr, "usage: %s [--stage [--sync=syncfs|--sync=fsync]]\n", argv[0]);
        return 2;
    }
    const int lock = ::open(".casegen-lock", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (lock < 0) fail(".casegen-lock", "open");
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) fail(".casegen-lock", "flock");

    std::size_t largest = 1;
    for (std::size_t i = 0; i < run_set_file_count; ++i)
        if (run_set_files[i].size > largest) largest = run_set_files[i].size;
    const std::vector<char> buffer(largest < largest_buffer ? largest : largest_buffer, 'x');
    const std::string prefix = ".casegen-tmp-" + std::to_string(static_cast<long long>(::getpid())) + "-";
    std::string temporary;
    for (std::size_t i = 0; i < run_set_file_count; ++i) {
        const SizedFile& file = run_set_files[i];
        temporary = prefix + file.name;
        write_file(temporary, file, buffer, sync);
        if (!stage && ::rename(temporary.c_str(), file.name) != 0) fail(file.name, "rename");
    }
    if (sync == Sync::syncfs && ::syncfs(lock) != 0) fail(".casegen-lock", "syncfs");
    for (std::size_t i = 0; stage && i < run_set_file_count; ++i) {
        const SizedFile& file = run_set_files[i];
        temporary = prefix + file.name;
        if (::rename(temporary.c_str(), file.name) != 0) fail(file.name, "rename");
    }
    return ::close(lock) == 0 ? 0 : 1;
}
