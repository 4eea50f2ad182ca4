// The largest case matrix (25 groups x 100 sets x 100 conditions: 2,525 runs,
// 5,051 files): the median wall time of casegen writing its run set into an
// empty directory, beside the write phase of a program that only writes the
// same files' bytes; and casegen on a quarter of the matrix, for the time per
// run at both sizes. The runs alternate, so that drifts in machine load hit
// all alike.
// Usage: largest_matrix_bench <casegen> <write_only> <deck> [rounds]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Heels 0, 4, ... 96 (distinct tags); sets of 100 speeds 0.0 ... 9.9 knots.
void write_matrix(const fs::path& file, int groups, int sets) {
    std::ofstream out(file);
    out << "heel,set,speed,yaw,dkeel,drudr\n";
    for (int g = 0; g < groups; ++g)
        for (int s = 1; s <= sets; ++s)
            for (int c = 0; c < 100; ++c)
                out << g * 4 << ',' << s << ',' << c / 10 << '.' << c % 10 << ',' << s % 7 << ',' << s % 5 << ','
                    << s % 3 << '\n';
}

struct Outcome {
    double wall_us = 0;
    std::string output;
};

// Runs `argv` in `dir` with `deck` on standard input; its standard output is
// returned.
Outcome run(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& deck) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) std::exit(1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(deck.c_str(), O_RDONLY);
        if (in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    Outcome outcome;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.wall_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return outcome;
}

void empty(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directory(dir);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <casegen> <write_only> <deck> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 11;
    const std::string casegen = fs::absolute(argv[1]).string();
    const std::string write_only = fs::absolute(argv[2]).string();
    const fs::path deck = fs::absolute(argv[3]);
    std::string pattern = (fs::temp_directory_path() / "casegen-matrix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path work = pattern;
    const fs::path largest = work / "largest.csv";
    const fs::path quarter = work / "quarter.csv";
    write_matrix(largest, 25, 100);
    write_matrix(quarter, 25, 25);

    // The reference files that the write-only program writes.
    const fs::path reference = work / "reference";
    empty(reference);
    run({casegen, "--matrix=" + largest.string()}, reference, deck);
    std::uintmax_t files = 0;
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(reference)) {
        ++files;
        bytes += entry.file_size();
    }

    const fs::path dir = work / "out";
    std::vector<double> full, floor, part;
    for (int i = 0; i < rounds; ++i) {
        empty(dir);
        full.push_back(run({casegen, "--matrix=" + largest.string()}, dir, deck).wall_us);
        empty(dir);
        floor.push_back(std::strtod(run({write_only, reference.string()}, dir, deck).output.c_str(), nullptr));
        empty(dir);
        part.push_back(run({casegen, "--matrix=" + quarter.string()}, dir, deck).wall_us);
    }
    fs::remove_all(work);

    const double runs_full = 2525;
    const double runs_part = 650;
    std::printf("largest matrix: %ju files, %.1f MB\n", files, static_cast<double>(bytes) / 1e6);
    std::printf("casegen, largest matrix (2525 runs):  median %8.1f ms  (%.0f us per run)\n", median(full) / 1e3,
                median(full) / runs_full);
    std::printf("casegen, quarter matrix (650 runs):   median %8.1f ms  (%.0f us per run)\n", median(part) / 1e3,
                median(part) / runs_part);
    std::printf("write-only, the same 5051 files:      median %8.1f ms  (casegen %.2f x)\n", median(floor) / 1e3,
                median(full) / median(floor));
    std::printf("(%d rounds each, empty directory every time)\n", rounds);
    return 0;
}
