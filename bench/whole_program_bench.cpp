// Whole-program figure: the median wall time of casegen on the example
// deck, beside a process that only starts and exits and one that only
// writes the same 25 files' bytes (open, write, close each).
// Usage: whole_program_bench <casegen> <start_and_exit> <write_same_bytes> <deck> [runs]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double run_once(const char* program, const char* deck, const std::filesystem::path& dir) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(deck, O_RDONLY);
        if (in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void empty(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <casegen> <start_and_exit> <write_same_bytes> <deck> [runs]\n", argv[0]);
        return 2;
    }
    int runs = argc > 5 ? std::atoi(argv[5]) : 300;
    // The runs take place in a scratch directory: make the paths absolute.
    const std::string program_path = std::filesystem::absolute(argv[1]).string();
    const std::string floor_path = std::filesystem::absolute(argv[2]).string();
    const std::string writer_path = std::filesystem::absolute(argv[3]).string();
    const std::string deck_path = std::filesystem::absolute(argv[4]).string();
    std::string pattern = (std::filesystem::temp_directory_path() / "casegen-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    std::filesystem::path dir = pattern;
    std::vector<double> fresh_times, rerun_times, floor_times, writer_fresh_times, writer_rerun_times;
    // Alternate all five so that drifts in machine load hit all alike. A
    // fresh run starts in an empty directory (the removal is not timed); a
    // rerun replaces the files of the run before it.
    for (int i = 0; i < runs; ++i) {
        empty(dir);
        fresh_times.push_back(run_once(program_path.c_str(), deck_path.c_str(), dir));
        rerun_times.push_back(run_once(program_path.c_str(), deck_path.c_str(), dir));
        floor_times.push_back(run_once(floor_path.c_str(), deck_path.c_str(), dir));
        empty(dir);
        writer_fresh_times.push_back(run_once(writer_path.c_str(), deck_path.c_str(), dir));
        writer_rerun_times.push_back(run_once(writer_path.c_str(), deck_path.c_str(), dir));
    }
    std::filesystem::remove_all(dir);
    const double fresh = median(fresh_times);
    const double rerun = median(rerun_times);
    const double floor = median(floor_times);
    const double writer_fresh = median(writer_fresh_times);
    const double writer_rerun = median(writer_rerun_times);
    std::printf("casegen, example deck, empty directory: median %7.0f us  (%.2f x start and exit, %.2f x same bytes only)\n",
                fresh, fresh / floor, fresh / writer_fresh);
    std::printf("casegen, example deck, files replaced:  median %7.0f us  (%.2f x start and exit, %.2f x same bytes only)\n",
                rerun, rerun / floor, rerun / writer_rerun);
    std::printf("same bytes only, empty directory:       median %7.0f us\n", writer_fresh);
    std::printf("same bytes only, files replaced:        median %7.0f us\n", writer_rerun);
    std::printf("start and exit only:                    median %7.0f us  (%d runs each)\n", floor, runs);
    return 0;
}
