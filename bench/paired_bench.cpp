// Times casegen against a baseline as whole processes: each run is forked and
// executed in a fresh, empty directory under SCRATCH (made before and removed
// after it, untimed), and measured with wait4's resource usage (user + system
// CPU time) and the wall clock. The two programs run in pairs, taking turns at
// going first, so that drifts in the machine's load hit both alike; the figure
// is the median over the pairs of casegen's CPU time over the baseline's.
//
// One untimed pair comes first: it warms the page cache and checks that the
// baseline writes what casegen writes: the same names, sizes and permissions
// (the floor's bytes are not casegen's).
//
// Usage: paired_bench SCRATCH PAIRS CASEGEN [ARG]... -- BASELINE [ARG]...
// Both programs get /dev/null as standard input.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The scratch directory of this call, removed on the way out.
fs::path scratch;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "paired_bench: %s\n", what.c_str());
    if (!scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    std::exit(1);
}

struct Usage {
    double cpu_ms = 0;  // user + system
    double user_ms = 0;
    double system_ms = 0;
    double wall_ms = 0;
};

double milliseconds(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// Runs argv in a new empty directory `dir` and returns what it used.
Usage run_fresh(const std::vector<std::string>& argv, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directory(dir);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) fail("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) fail("wait4: " + std::string(std::strerror(errno)));
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(argv[0] + " failed in " + dir.string());
    Usage u;
    u.user_ms = milliseconds(usage.ru_utime);
    u.system_ms = milliseconds(usage.ru_stime);
    u.cpu_ms = u.user_ms + u.system_ms;
    u.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
    return u;
}

struct Listing {
    std::map<std::string, std::uintmax_t> sizes;
    std::uintmax_t bytes = 0;
};

Listing list(const fs::path& dir) {
    Listing listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() == ".casegen-lock") continue;  // empty, taken by both
        const std::uintmax_t size = entry.file_size();
        listing.sizes[entry.path().filename().string()] = size;
        listing.bytes += size;
    }
    return listing;
}

// The baseline's files against casegen's: every name, size and permission.
// The bytes may differ: the floor writes its sizes from one buffer.
void check_same(const fs::path& casegen_dir, const fs::path& baseline_dir) {
    const Listing ours = list(casegen_dir);
    const Listing theirs = list(baseline_dir);
    if (ours.sizes != theirs.sizes)
        fail("the baseline's files differ from casegen's in names or sizes (rebuild the bench preset; "
             "casegen must be called with the arguments its run set was listed from)");
    for (const auto& [name, size] : ours.sizes) {
        const auto perms = [](const fs::path& p) { return fs::status(p).permissions(); };
        if (perms(casegen_dir / name) != perms(baseline_dir / name)) fail(name + ": the baseline's permissions differ");
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto separator = std::find(args.begin(), args.end(), "--");
    if (args.size() < 3 || separator == args.end() || separator - args.begin() < 3 || separator + 1 == args.end()) {
        std::fprintf(stderr, "usage: %s SCRATCH PAIRS CASEGEN [ARG]... -- BASELINE [ARG]...\n", argv[0]);
        return 2;
    }
    const int pairs = std::atoi(args[1].c_str());
    if (pairs < 1) fail("PAIRS: a positive number expected");
    std::vector<std::string> casegen(args.begin() + 2, separator);
    std::vector<std::string> baseline(separator + 1, args.end());
    casegen[0] = fs::absolute(casegen[0]).string();
    baseline[0] = fs::absolute(baseline[0]).string();

    std::string pattern = (fs::absolute(args[0]) / "casegen-paired-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail(pattern + ": " + std::strerror(errno));
    const fs::path work = pattern;
    scratch = work;

    // The untimed pair: warm-up and the check of the baseline's bytes.
    run_fresh(casegen, work / "casegen");
    run_fresh(baseline, work / "baseline");
    check_same(work / "casegen", work / "baseline");
    const Listing written = list(work / "casegen");

    std::vector<Usage> ours, theirs;
    std::vector<double> ratios;
    const fs::path dir = work / "run";
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            ours.push_back(run_fresh(casegen, dir));
            theirs.push_back(run_fresh(baseline, dir));
        } else {
            theirs.push_back(run_fresh(baseline, dir));
            ours.push_back(run_fresh(casegen, dir));
        }
        ratios.push_back(ours.back().cpu_ms / std::max(theirs.back().cpu_ms, 1e-3));
    }
    fs::remove_all(work);

    const auto column = [](const std::vector<Usage>& runs, double Usage::*field) {
        std::vector<double> v;
        for (const Usage& u : runs) v.push_back(u.*field);
        return median(v);
    };
    std::printf("run set: %zu files, %ju bytes, in fresh directories under %s\n", written.sizes.size(),
                written.bytes, fs::absolute(args[0]).c_str());
    std::printf("%-9s median CPU %9.2f ms (user %8.2f, system %8.2f), wall %9.2f ms\n", "casegen",
                column(ours, &Usage::cpu_ms), column(ours, &Usage::user_ms), column(ours, &Usage::system_ms),
                column(ours, &Usage::wall_ms));
    std::printf("%-9s median CPU %9.2f ms (user %8.2f, system %8.2f), wall %9.2f ms\n", "baseline",
                column(theirs, &Usage::cpu_ms), column(theirs, &Usage::user_ms), column(theirs, &Usage::system_ms),
                column(theirs, &Usage::wall_ms));
    std::printf("CPU ratio casegen / baseline: median of %d pairs %.2f (quartiles %.2f, %.2f)\n", pairs,
                median(ratios), quantile(ratios, 0.25), quantile(ratios, 0.75));
    return 0;
}
