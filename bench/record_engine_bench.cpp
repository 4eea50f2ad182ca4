// Records per second of the record engine for three of the program's
// busiest templates, beside a baseline that formats the same fields with
// snprintf into the same buffer. The engine decides every rounding on the
// exact decimal digits of the value; snprintf rounds ties to even.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "record/write_statement.hpp"

namespace {

using casegen::render_records;

// A condition record: speed in metres per second, heel, yaw, deflections.
void EngineConditionRecord(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.clear();
        render_records(out, "(7f10.5)", {4.115528f, 10.0f, 2.0f, 5.0f, 2.0f, 0.0f, 0.0f});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfConditionRecord(benchmark::State& state) {
    std::string out;
    char line[96];
    for (auto _ : state) {
        out.clear();
        int n = std::snprintf(line, sizeof line, "%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f\n", 4.115528f,
                              10.0, 2.0, 5.0, 2.0, 0.0, 0.0);
        out.append(line, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The extents record with the viscosity column.
void EngineExtentsRecord(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.clear();
        render_records(out, "(3f10.2,f10.5,f10.1,f6.0,a4,f10.1)",
                       {-20.0f, 40.0f, 15.0f, 9.81f, 1025.9f, 1.19f, "e-06", 0.0f});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfExtentsRecord(benchmark::State& state) {
    std::string out;
    char line[96];
    for (auto _ : state) {
        out.clear();
        int n = std::snprintf(line, sizeof line, "%10.2f%10.2f%10.2f%10.5f%10.1f%5.0f.%s%10.1f\n",
                              static_cast<double>(-20.0f), static_cast<double>(40.0f),
                              static_cast<double>(15.0f), static_cast<double>(9.81f),
                              static_cast<double>(1025.9f), static_cast<double>(1.19f), "e-06", 0.0);
        out.append(line, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The surface options record: integers and two 1P exponent fields.
void EngineSurfaceRecord(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.clear();
        render_records(out, "(2i10,1pe10.4e1,2i10,1pe10.4e1,i10)", {2, 3, 4.0f, 2, 3, 4.0f, 1});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfSurfaceRecord(benchmark::State& state) {
    std::string out;
    char line[96];
    for (auto _ : state) {
        out.clear();
        int n = std::snprintf(line, sizeof line, "%10d%10d%10.4E%10d%10d%10.4E%10d\n", 2, 3, 4.0, 2, 3,
                              4.0, 1);
        out.append(line, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(EngineConditionRecord);
BENCHMARK(SnprintfConditionRecord);
BENCHMARK(EngineExtentsRecord);
BENCHMARK(SnprintfExtentsRecord);
BENCHMARK(EngineSurfaceRecord);
BENCHMARK(SnprintfSurfaceRecord);

}  // namespace

BENCHMARK_MAIN();
