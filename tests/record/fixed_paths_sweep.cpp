// Compares the two ways an F field is made: edit_fixed (the integer path,
// falling back to the exact digits) and edit_fixed_exact (always the exact
// digits), character for character. Run by scripts/check-fixed-paths.sh.
//
//   fixed_paths_sweep every W.D...              every float of both signs whose
//                                               field is not all asterisks, the
//                                               first 4096 past that end, the
//                                               infinities and NaN
//   fixed_paths_sweep random COUNT SEED W.D...  random bit patterns and random
//                                               values within the field
//   fixed_paths_sweep near-ties COUNT SEED W.D...  the floats nearest the ties
//                                               (n + 1/2) x 10^-d and their
//                                               neighbours
//
// Prints what it compared; on the first difference prints the value's bits
// and both fields and exits with status 1.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "record/edit_output.hpp"

namespace {

using casegen::edit_fixed;
using casegen::edit_fixed_exact;

struct Field {
    std::int32_t width;
    std::int32_t decimals;
};

std::atomic<bool> differed{false};

bool same(const Field& f, float v) {
    char fast[casegen::max_field_width];
    char exact[casegen::max_field_width];
    edit_fixed(fast, f.width, f.decimals, v);
    edit_fixed_exact(exact, f.width, f.decimals, v);
    if (std::memcmp(fast, exact, static_cast<std::size_t>(f.width)) == 0) return true;
    if (!differed.exchange(true)) {
        std::printf("DIFFERENT f%d.%d of %a (bits %08x): \"%.*s\" against exact \"%.*s\"\n", f.width, f.decimals,
                    static_cast<double>(v), std::bit_cast<std::uint32_t>(v), f.width, fast, f.width, exact);
    }
    return false;
}

bool all_asterisks(const Field& f, std::uint32_t bits) {
    char exact[casegen::max_field_width];
    edit_fixed_exact(exact, f.width, f.decimals, std::bit_cast<float>(bits));
    return std::all_of(exact, exact + f.width, [](char c) { return c == '*'; });
}

// The first magnitude (as bits) whose field is all asterisks; fields only
// grow with the magnitude.
std::uint32_t first_overflow(const Field& f) {
    std::uint32_t lo = 0;            // fits
    std::uint32_t hi = 0x7f800000U;  // infinity: asterisks
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        (all_asterisks(f, mid) ? hi : lo) = mid;
    }
    return hi;
}

// Runs body(first, last) over [0, count) split among the machine's threads.
template <class Body>
void in_parallel(std::uint64_t count, Body body) {
    const std::uint64_t threads = std::max(1U, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (std::uint64_t t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] { body(count * t / threads, count * (t + 1) / threads); });
    }
    for (std::thread& th : pool) th.join();
}

bool every(const Field& f) {
    const std::uint32_t end = std::min<std::uint32_t>(first_overflow(f) + 4096, 0x7f800000U);
    in_parallel(end, [&](std::uint64_t first, std::uint64_t last) {
        for (std::uint64_t b = first; b < last && !differed; ++b) {
            const auto bits = static_cast<std::uint32_t>(b);
            same(f, std::bit_cast<float>(bits));
            same(f, std::bit_cast<float>(bits | 0x80000000U));
        }
    });
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()})
        same(f, v);
    std::printf("f%d.%d: every float of magnitude below bits %08x (%a), both signs: %llu values\n", f.width,
                f.decimals, end, static_cast<double>(std::bit_cast<float>(end)),
                static_cast<unsigned long long>(end) * 2);
    return !differed;
}

double power_of_ten(std::int32_t n) {
    double p = 1.0;
    for (std::int32_t k = 0; k < n; ++k) p *= 10.0;
    return p;
}

bool random_values(const Field& f, std::uint64_t count, std::uint64_t seed) {
    const float top = std::min(std::bit_cast<float>(first_overflow(f)), std::numeric_limits<float>::max());
    in_parallel(count, [&](std::uint64_t first, std::uint64_t last) {
        std::mt19937_64 rng(seed + first);
        std::uniform_real_distribution<float> within(-top, top);
        for (std::uint64_t k = first; k < last && !differed; ++k) {
            same(f, std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
            same(f, within(rng));
        }
    });
    std::printf("f%d.%d: %llu random bit patterns and %llu random values within +-%a\n", f.width, f.decimals,
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(count),
                static_cast<double>(top));
    return !differed;
}

bool near_ties(const Field& f, std::uint64_t count, std::uint64_t seed) {
    const double top = static_cast<double>(std::bit_cast<float>(first_overflow(f)));
    const double unit = power_of_ten(f.decimals);
    const auto ties = static_cast<std::uint64_t>(top * unit) + 1;
    in_parallel(count, [&](std::uint64_t first, std::uint64_t last) {
        std::mt19937_64 rng(seed + first);
        for (std::uint64_t k = first; k < last && !differed; ++k) {
            // Small ties every time, larger ones at random.
            const std::uint64_t n = k < 1000000 ? k : rng() % ties;
            const auto tie = static_cast<float>((static_cast<double>(n) + 0.5) / unit);
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(tie);
            for (std::uint32_t b = bits > 3 ? bits - 3 : 0; b <= bits + 3; ++b) {
                same(f, std::bit_cast<float>(b));
                same(f, std::bit_cast<float>(b | 0x80000000U));
            }
        }
    });
    std::printf("f%d.%d: %llu ties, each with three floats either side, both signs\n", f.width, f.decimals,
                static_cast<unsigned long long>(count));
    return !differed;
}

bool parse_field(const char* text, Field& f) {
    int w = 0;
    int d = 0;
    char end = 0;
    if (std::sscanf(text, "%d.%d%c", &w, &d, &end) != 2 || w < 1 || w > casegen::max_field_width || d < 0 ||
        d > w)
        return false;
    f = {w, d};
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: fixed_paths_sweep every W.D...\n"
                 "       fixed_paths_sweep random COUNT SEED W.D...\n"
                 "       fixed_paths_sweep near-ties COUNT SEED W.D...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    int first_field = 2;
    std::uint64_t count = 0;
    std::uint64_t seed = 0;
    if (mode == "random" || mode == "near-ties") {
        if (argc < 5) return usage();
        count = std::strtoull(argv[2], nullptr, 10);
        seed = std::strtoull(argv[3], nullptr, 10);
        first_field = 4;
    } else if (mode != "every") {
        return usage();
    }
    for (int a = first_field; a < argc; ++a) {
        Field f{};
        if (!parse_field(argv[a], f)) return usage();
        const bool ok = mode == "every" ? every(f) : mode == "random" ? random_values(f, count, seed) : near_ties(f, count, seed);
        std::fflush(stdout);
        if (!ok) return 1;
    }
    return 0;
}
