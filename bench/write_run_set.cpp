// The floor for writing a run set: writes the files of a run set embedded in
// the program (embedded_run_set.hpp), each once, into the current directory
// with casegen's own sequence and nothing else. It takes the directory's lock
// (open .casegen-lock, flock) and looks through the directory for leftover
// temporaries; then every file is created under the temporary name
// .casegen-tmp-<pid>-<name> (O_EXCL; mode 0777 for a script starting with
// "#!", 0666 otherwise, less the umask), written, closed and renamed over its
// name. Linked statically, like casegen.
//
// With --with-casegen-calls DECK it also makes the further system calls that
// casegen makes for a run set without a record, in casegen's order, and
// writes the same bytes: it reads DECK to its end, ignores SIGPIPE and SIGXFSZ,
// looks at the lock's state and at the user it runs as, looks for run-set.json,
// creates sample.qjob first with its two header lines and renames it at once,
// then appends each run's line after the run's two files, each append after
// an lstat of the list's name, as casegen keeps the list whole after a
// failure. The time it takes over the plain floor is what those calls cost,
// before casegen computes a byte.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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

std::string_view bytes_of(const EmbeddedFile& file) { return {embedded_run_set_bytes + file.offset, file.size}; }

bool is_job_list(const EmbeddedFile& file) { return std::strcmp(file.name, "sample.qjob") == 0; }

constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// The job list as casegen writes it: its header at once, a line a run later.
class AppendedJobList {
public:
    AppendedJobList(const std::string& prefix, std::string_view bytes) : rest_(bytes) {
        const std::string temporary = prefix + "sample.qjob";
        fd_ = ::open(temporary.c_str(), create_flags, 0777);
        if (fd_ < 0) fail(temporary, "create");
        write_whole(fd_, take_lines(2), temporary);
        if (::rename(temporary.c_str(), "sample.qjob") != 0) fail("sample.qjob", "rename");
        struct stat state{};
        if (::fstat(fd_, &state) != 0) fail("sample.qjob", "fstat");
    }

    void append_line() {
        struct stat state{};
        if (::lstat("sample.qjob", &state) != 0) fail("sample.qjob", "lstat");
        write_whole(fd_, take_lines(1), "sample.qjob");
    }

    void close() {
        if (!rest_.empty()) fail("sample.qjob", "more lines than runs");
        if (::close(fd_) != 0) fail("sample.qjob", "close");
    }

private:
    std::string_view take_lines(int lines) {
        std::size_t end = 0;
        for (int k = 0; k < lines; ++k) end = rest_.find('\n', end) + 1;
        if (end == 0) fail("sample.qjob", "too few lines");
        const std::string_view taken = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return taken;
    }

    int fd_ = -1;
    std::string_view rest_;
};

void read_deck(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat state{};
    if (fd < 0 || ::fstat(fd, &state) != 0) fail(path, "open");
    static char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;)
        if (n < 0 && errno != EINTR) fail(path, "read");
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    const bool casegen_calls = argc == 3 && std::strcmp(argv[1], "--with-casegen-calls") == 0;
    if (argc != 1 && !casegen_calls) {
        std::fprintf(stderr, "usage: %s [--with-casegen-calls DECK]\n", argv[0]);
        return 2;
    }
    const EmbeddedFile* job_list = nullptr;
    for (std::size_t i = 0; i < embedded_run_set_count; ++i) {
        if (is_job_list(embedded_run_set[i])) job_list = &embedded_run_set[i];
        if (casegen_calls && std::strcmp(embedded_run_set[i].name, "run-set.json") == 0) {
            std::fprintf(stderr, "write_run_set: --with-casegen-calls is for a run set without a record\n");
            return 2;
        }
    }
    if (casegen_calls) {
        ::signal(SIGPIPE, SIG_IGN);
        ::signal(SIGXFSZ, SIG_IGN);
        read_deck(argv[2]);
    }

    const int lock = ::open(".casegen-lock", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (lock < 0) fail(".casegen-lock", "open");
    if (casegen_calls) {
        struct stat state{};
        if (::fstat(lock, &state) != 0) fail(".casegen-lock", "fstat");
        (void)::geteuid();
    }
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
    std::optional<AppendedJobList> appended;
    if (casegen_calls) {
        struct stat state{};
        (void)::lstat("run-set.json", &state);
        if (job_list == nullptr) fail("sample.qjob", "not in the run set");
        appended.emplace(prefix, bytes_of(*job_list));
    }
    std::string temporary;
    for (std::size_t i = 0; i < embedded_run_set_count; ++i) {
        const EmbeddedFile& file = embedded_run_set[i];
        if (appended && &file == job_list) continue;
        const std::string_view bytes = bytes_of(file);
        temporary = prefix;
        temporary += file.name;
        const int fd = ::open(temporary.c_str(), create_flags, bytes.starts_with("#!") ? 0777 : 0666);
        if (fd < 0) fail(temporary, "create");
        write_whole(fd, bytes, temporary);
        if (::close(fd) != 0) fail(temporary, "close");
        if (::rename(temporary.c_str(), file.name) != 0) fail(file.name, "rename");
        // The names are in order, and a run's .clt comes before its .dat.
        if (appended && std::string_view(file.name).ends_with(".dat")) appended->append_line();
    }
    if (appended) appended->close();
    return ::close(lock) == 0 ? 0 : 1;
}
