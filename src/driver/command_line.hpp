// The command line: casegen [OPTION]... [DECK]. Parsing only; nothing is read
// or written here, so a usage error leaves everything untouched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup_deck.hpp"
#include "plan/sweep.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

enum class Action : std::uint8_t { write_run_set, check, help, version, print_matrix };

struct Options {
    Action action = Action::write_run_set;
    std::string deck;        // empty or "-": standard input
    std::string directory;   // -C: where the run set goes; empty: the current directory
    std::string matrix_file; // -m: the case matrix; empty: the built-in one or the sweep's
    Sweep sweep;             // --heel, --speed, ...: the case matrix from lists, checked
    LConst components = fixed_component_flags;
    bool components_given = false;  // --components
    // --plot: the picture of the run plan goes here; empty: none. A relative
    // name is taken from the current directory, not from -C's.
    std::string plot_file;
    bool slurm = false;    // --slurm: sample.slurm
    bool local = false;    // --local: sample.local
    bool sge = false;      // --sge: sample.sge
    bool record = false;  // --record: write the run set record whatever the other options
    bool json = false;    // --check --json: the plan as the run set record gives it
    bool sync = true;     // --no-sync: the run set is not synced to stable storage
    bool quiet = false;   // -q, --quiet: no warnings on standard error
    bool strict = false;  // --strict: a warning fails the call before anything is written
    // "#SBATCH" lines of sample.slurm: for every array, the base arrays only,
    // the follow-up arrays only.
    std::vector<std::string> slurm_options;
    std::vector<std::string> slurm_base_options;
    std::vector<std::string> slurm_follow_up_options;
    // "#$" lines of sample.sge, likewise.
    std::vector<std::string> sge_options;
    std::vector<std::string> sge_base_options;
    std::vector<std::string> sge_follow_up_options;
    // Tasks of one array (runs, on this machine) running at once; 0: no limit.
    std::uint32_t max_running = 0;
    // --solver: the words that start the solver before the run name, in the
    // job list and every engine's script; empty: the default.
    std::string solver;
    // --task-setup: the lines every task of an engine's script runs first.
    std::vector<std::string> task_setup;
};

// Whether the call writes the script of an engine (--slurm, --local, --sge).
bool writes_engine_script(const Options& options);

// Whether the call shapes its run set beyond the deck (-m, a sweep,
// --components, an engine's script, --solver, --record) and so leaves the
// run set record run-set.json.
bool keeps_run_set_record(const Options& options);

// The case matrix as the run set record names it: "built-in", the matrix
// file as named, or the sweep's options ("sweep --heel=0,10 --speed=0:12:2").
std::string matrix_name(const Options& options);

struct CommandLine {
    Options options;
    // Empty when the command line is good; else what is wrong with it, for
    // the usage line.
    std::string error;
};

// `args` without the program name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// "usage: casegen [OPTION]... [DECK]" with the error before it, one line.
std::string usage_line(std::string_view error);

std::string help_text();

}  // namespace casegen
