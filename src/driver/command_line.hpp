// The command line: casegen [OPTION]... [DECK]. Parsing only; nothing is read
// or written here, so a usage error leaves everything untouched.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup_deck.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

enum class Action : std::uint8_t { write_run_set, check, help, version, print_matrix };

struct Options {
    Action action = Action::write_run_set;
    std::string deck;        // empty or "-": standard input
    std::string directory;   // -C: where the run set goes; empty: the current directory
    std::string matrix_file; // -m: the case matrix; empty: the built-in one
    LConst components = fixed_component_flags;
    // --plot: the picture of the run plan goes here; empty: none. A relative
    // name is taken from the current directory, not from -C's.
    std::string plot_file;
    bool slurm = false;
    std::vector<std::string> slurm_options;
};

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
