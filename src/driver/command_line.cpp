/*
 * Turns the words of a call into Options, or into one error text when they do not fit together. A
 * Parser walks the words once: long_option() and short_options() sort them out and share a cursor
 * with value(), which takes an option's value from the same word or from the next. The first error
 * ends the walk and is the one reported. Rules that join several options wait until the walk is
 * over, so the order of the words does not matter to them. The functions after the class derive
 * facts and texts from a finished Options or error.
 */
#include "driver/command_line.hpp"

#include <optional>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "jobs/engine_script.hpp"
#include "jobs/qsub_options.hpp"
#include "jobs/sbatch_options.hpp"
#include "outdat/record_templates.hpp"
#include "plan/matrix_file.hpp"

namespace casegen {

namespace {

// A text for an "#SBATCH" line of a shell script: one line, no control
// characters, something in it.
bool fits_sbatch_line(std::string_view text) { return !text.empty() && !has_control_character(text); }

// One Parser serves one parse: the cursor, the result and the flags start fresh with the object
// and are not reset. It keeps a view of the words, so they must stay alive until parse() returns;
// texts that go into Options are copied.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    CommandLine parse() {
        bool options_end = false;
        bool have_deck = false;
        bool have_components = false;
        while (next_ < args_.size() && result_.error.empty()) {
            std::string_view arg = args_[next_++];
            // A word is the deck when the options are over, or when it is too short to be an
            // option. The size test stands before arg[0], which an empty word does not have, and
            // it leaves at least two characters for the arg[1] below. A file named -x can be given
            // as "-- -x".
            if (options_end || arg == "-" || arg.size() < 2 || arg[0] != '-') {
                // casegen "$DECK" with an empty variable must not read standard input.
                if (arg.empty()) return fail("the deck needs a file name, not an empty text (- reads standard input)");
                if (have_deck) return fail("one deck only, but " + quoted(arg) + " follows " +
                                           quoted(result_.options.deck.empty() ? "-" : result_.options.deck));
                // The flag is needed because "-" is stored as an empty text, the same as no deck
                // at all: "casegen - a" is refused by the flag, where a look at the stored text
                // would let it pass.
                have_deck = true;
                result_.options.deck = arg == "-" ? std::string() : std::string(arg);
                continue;
            }
            if (arg == "--") {
                options_end = true;
                continue;
            }
            if (arg[1] == '-') {
                long_option(arg.substr(2), have_components);
            } else {
                short_options(arg.substr(1));
            }
            // Help and version answer at once, whatever follows them.
            if (result_.options.action == Action::help || result_.options.action == Action::version) {
                // Returning here also skips the rules below, so "--max-running=4 --help" prints
                // the help. An error in an earlier word wins, since it has ended the loop before
                // this word.
                return result_;
            }
        }
        if (!result_.error.empty()) return result_;
        Options& o = result_.options;
        if (!o.slurm) {
            if (!o.slurm_options.empty()) return fail("--slurm-option needs --slurm");
            if (!o.slurm_base_options.empty()) return fail("--slurm-base-option needs --slurm");
            if (!o.slurm_follow_up_options.empty()) return fail("--slurm-follow-up-option needs --slurm");
        }
        if (!o.sge) {
            if (!o.sge_options.empty()) return fail("--sge-option needs --sge");
            if (!o.sge_base_options.empty()) return fail("--sge-base-option needs --sge");
            if (!o.sge_follow_up_options.empty()) return fail("--sge-follow-up-option needs --sge");
        }
        if (!writes_engine_script(o)) {
            // 0 stands for not given, which holds because max_running() refuses a 0 on the command
            // line.
            if (o.max_running != 0) return fail("--max-running needs --slurm, --local or --sge");
            if (!o.task_setup.empty()) return fail("--task-setup needs --slurm, --local or --sge");
        }
        o.components_given = have_components;
        if (o.json && !check_) return fail("--json needs --check");
        if (o.sweep.given()) {
            // Looks for the first axis with a list, to name its option in the error. The loop has
            // no bound of its own: it relies on sweep.given() meaning that at least one list is
            // given.
            std::size_t first = 0;
            while (!o.sweep.lists[first].given()) ++first;
            const std::string option = "--" + std::string(sweep_option_name(static_cast<SweepAxis>(first)));
            if (!o.matrix_file.empty())
                return fail(option + " builds the case matrix that -m reads from a file: give one or the other");
            if (std::string error = check_sweep(o.sweep, records::condition); !error.empty()) return fail(error);
        }
        if (print_matrix_) {
            // --max-running, --task-setup and the script's option lines need no test of their own:
            // without an engine they have failed above, and with one writes_engine_script() is
            // true.
            if (have_deck || check_ || !o.matrix_file.empty() || !o.directory.empty() || have_components ||
                writes_engine_script(o) || !o.solver.empty() || o.record || o.json || !o.plot_file.empty())
                return fail("--print-matrix takes no deck and no other option but the sweep's");
            o.action = Action::print_matrix;
        } else if (check_) {
            o.action = Action::check;
        }
        return result_;
    }

private:
    // The helpers call this for its effect on result_ and then return by themselves; parse()
    // passes the returned copy on. The loop and the test after it go by the error text alone, so
    // it must not be empty.
    CommandLine fail(std::string error) {
        result_.error = std::move(error);
        return result_;
    }

    // The value of an option that takes one: after "=", attached to a short
    // option, or the next argument.
    bool value(std::string_view option, std::string_view what, std::optional<std::string_view> attached,
               std::string& out) {
        std::string_view v;
        if (attached) {
            v = *attached;
        } else if (next_ < args_.size()) {
            // The next word is taken whatever it looks like: "-C -q" names a directory "-q", and a
            // "--" after such an option is its value.
            v = args_[next_++];
        } else {
            fail("option " + std::string(option) + " needs " + std::string(what));
            return false;
        }
        // Refusing an empty value stops a call such as "--matrix=$FILE" with the variable unset,
        // and lets an empty field mean "not given" in once() and solver().
        if (v.empty()) {
            fail("option " + std::string(option) + " needs " + std::string(what) + ", not an empty text");
            return false;
        }
        out = std::string(v);
        return true;
    }

    // The field itself tells whether the option came before, which works because value() never
    // stores an empty text. On failure the field keeps what it had.
    void once(std::string_view option, std::string& field, std::string_view what,
              std::optional<std::string_view> attached) {
        if (!field.empty()) {
            fail("option " + std::string(option) + " given twice");
            return;
        }
        value(option, what, attached, field);
    }

    void long_option(std::string_view body, bool& have_components) {
        std::optional<std::string_view> attached;
        std::string_view name = body;
        // The split is at the first "=", so "--solver=env A=1 run" gives the name solver and the
        // value "env A=1 run". "--matrix=" leaves a value that is attached but empty, which
        // value() refuses instead of taking the next word. Names have to match in full; a
        // shortened one is unknown.
        if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
            name = body.substr(0, eq);
            attached = body.substr(eq + 1);
        }
        const std::string option = "--" + std::string(name);
        Options& o = result_.options;
        auto flag = [&](bool& field) {
            if (attached) {
                fail("option " + option + " takes no value");
                return;
            }
            field = true;
        };
        if (name == "directory") {
            once(option, o.directory, "a directory", attached);
        } else if (name == "matrix") {
            once(option, o.matrix_file, "a file", attached);
        } else if (name == "plot") {
            once(option, o.plot_file, "a file", attached);
        } else if (name == "components") {
            std::string list;
            // The components have a default from the start, so their contents cannot show whether
            // the option came before; the flag that parse() holds does.
            if (have_components) {
                fail("option " + option + " given twice");
            } else if (value(option, "a component list", attached, list)) {
                have_components = true;
                std::string problem;
                if (!parse_components(list, o.components, problem)) fail("option " + option + ": " + problem);
            }
        } else if (name == "slurm-option") {
            site_option(option, attached, refused_sbatch_option, o.slurm_options);
        } else if (name == "slurm-base-option") {
            site_option(option, attached, refused_sbatch_option, o.slurm_base_options);
        } else if (name == "slurm-follow-up-option") {
            site_option(option, attached, refused_sbatch_option, o.slurm_follow_up_options);
        } else if (name == "sge-option") {
            site_option(option, attached, refused_qsub_option, o.sge_options);
        } else if (name == "sge-base-option") {
            site_option(option, attached, refused_qsub_option, o.sge_base_options);
        } else if (name == "sge-follow-up-option") {
            site_option(option, attached, refused_qsub_option, o.sge_follow_up_options);
        } else if (name == "solver") {
            solver(option, attached);
        } else if (name == "task-setup") {
            task_setup(option, attached);
        } else if (name == "max-running") {
            max_running(option, attached);
        } else if (std::optional<SweepAxis> axis = sweep_axis(name)) {
            sweep_list(option, *axis, attached);
        } else if (name == "check") {
            flag(check_);
        } else if (name == "print-matrix") {
            flag(print_matrix_);
        } else if (name == "slurm") {
            flag(o.slurm);
        } else if (name == "local") {
            flag(o.local);
        } else if (name == "sge") {
            flag(o.sge);
        } else if (name == "record") {
            flag(o.record);
        } else if (name == "json") {
            flag(o.json);
        } else if (name == "quiet") {
            flag(o.quiet);
        } else if (name == "strict") {
            flag(o.strict);
        } else if (name == "no-sync") {
            // Options keeps the positive sense, so flag() sets a local that is then turned round.
            bool no_sync = false;
            flag(no_sync);
            o.sync = !no_sync;
        } else if (name == "help" || name == "version") {
            // "--help=x" leaves this false, so the action stays as it was and parse() reports the
            // error instead of returning early for the help.
            bool asked = false;
            flag(asked);
            if (asked) o.action = name == "help" ? Action::help : Action::version;
        } else {
            fail("unknown option " + quoted("--" + std::string(body)));
        }
    }

    // A site's option for an engine's script (sbatch's for sample.slurm,
    // qsub's for sample.sge): one line, and nothing the script sets itself
    // or that would break its submission, as `refused` tells.
    void site_option(const std::string& option, std::optional<std::string_view> attached,
                     std::string (*refused)(std::string_view), std::vector<std::string>& into) {
        std::string text;
        if (!value(option, "a text", attached, text)) return;
        // Tested before `refused`, so that it judges a single line. The rule serves the qsub
        // options as well: a line break inside the text would start a script line of its own.
        if (!fits_sbatch_line(text)) {
            fail("option " + option + " needs a text of one line without control characters, not " + quoted(text));
            return;
        }
        if (std::string why = refused(text); !why.empty()) {
            fail("option " + option + ": " + why);
            return;
        }
        into.push_back(std::move(text));
    }

    // The solver's command: shell text that the job list's C shell and the
    // engines' bash read alike.
    void solver(const std::string& option, std::optional<std::string_view> attached) {
        // The command is read into a local and stored once refused_solver() has accepted it, so
        // the field never holds a refused one; once() would write to the field directly.
        std::string& field = result_.options.solver;
        if (!field.empty()) {
            fail("option " + option + " given twice");
            return;
        }
        std::string text;
        if (!value(option, "a command", attached, text)) return;
        if (std::string refused = refused_solver(text); !refused.empty()) {
            fail("option " + option + ": " + refused);
            return;
        }
        field = std::move(text);
    }

    void task_setup(const std::string& option, std::optional<std::string_view> attached) {
        std::string text;
        if (!value(option, "a line of bash", attached, text)) return;
        if (std::string refused = refused_task_setup(text); !refused.empty()) {
            fail("option " + option + ": " + refused);
            return;
        }
        result_.options.task_setup.push_back(std::move(text));
    }

    // Finds the axis whose option has this name, or nothing, which sends long_option() on to its
    // other names. Casting the index is right as long as the SweepAxis values run from 0 to
    // sweep_axis_count - 1 without a gap.
    static std::optional<SweepAxis> sweep_axis(std::string_view name) {
        for (std::size_t k = 0; k < sweep_axis_count; ++k) {
            const auto axis = static_cast<SweepAxis>(k);
            if (name == sweep_option_name(axis)) return axis;
        }
        return std::nullopt;
    }

    // A LIST of the sweep: values and ranges FIRST:LAST:STEP.
    void sweep_list(const std::string& option, SweepAxis axis, std::optional<std::string_view> attached) {
        SweepList& list = result_.options.sweep[axis];
        if (list.given()) {
            fail("option " + option + " given twice");
            return;
        }
        std::string text;
        if (!value(option, "a list of values", attached, text)) return;
        if (std::string error = read_sweep_list(axis, text, list); !error.empty()) fail(error);
    }

    // The number is read by hand, so signs, blanks and fractions are refused: "12" goes through 1
    // to 12, "007" is 7, while "0", "+5" and "1e3" fail. A stored value is never 0, which keeps 0
    // free to mean no limit.
    void max_running(const std::string& option, std::optional<std::string_view> attached) {
        if (result_.options.max_running != 0) {
            fail("option " + option + " given twice");
            return;
        }
        std::string text;
        if (!value(option, "a number of tasks", attached, text)) return;
        // Up to 9 digits: far beyond any array, and within 32 bits.
        std::uint32_t n = 0;
        bool digits = text.size() <= 9;
        // The loop runs on after a bad character and over a text that is too long. n may then
        // wrap, which is well defined for unsigned numbers, and is thrown away because digits is
        // false.
        for (char c : text) {
            if (c < '0' || c > '9') digits = false;
            else n = n * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (!digits || n == 0) {
            fail("option " + option + " needs a whole number of tasks from 1 to 999999999, not " + quoted(text));
            return;
        }
        result_.options.max_running = n;
    }

    // A group of short options: -h, -q, -C DIR, -CDIR, -m FILE, -mFILE, -qmFILE.
    void short_options(std::string_view group) {
        Options& o = result_.options;
        // For "-qmFILE", k = 0 sets quiet and k = 1 finds m with "FILE" attached and returns, as
        // the rest of the group is its value. For "-qm" nothing is attached to m and the value
        // comes from the next word. A "=" means nothing special here: "-m=a" names the file "=a".
        for (std::size_t k = 0; k < group.size() && result_.error.empty(); ++k) {
            const char letter = group[k];
            std::optional<std::string_view> attached;
            if (k + 1 < group.size()) attached = group.substr(k + 1);
            switch (letter) {
            case 'h':
                // The letters after h are not read, so "-hx" prints the help while "-xh" is an
                // unknown option.
                o.action = Action::help;
                return;
            case 'q':
                o.quiet = true;
                break;
            case 'C':
                once("-C", o.directory, "a directory", attached);
                return;
            case 'm':
                once("-m", o.matrix_file, "a file", attached);
                return;
            default:
                fail("unknown option " + quoted(std::string("-") + letter));
                return;
            }
        }
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    CommandLine result_;
    // Kept apart from options.action until the walk is over, so that --check with --print-matrix
    // is refused in either order instead of the last one winning.
    bool check_ = false;
    bool print_matrix_ = false;
};

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) { return Parser(args).parse(); }

// parse() and keeps_run_set_record() both go by this list of engines. An engine left out here
// would have --max-running and --task-setup refused and would not bring a record by itself.
bool writes_engine_script(const Options& options) { return options.slurm || options.local || options.sge; }

// --plot, --quiet, --strict and --no-sync do not count. --max-running, --task-setup and the
// script's option lines count through the engine they need, and --components counts even when its
// list equals the default.
bool keeps_run_set_record(const Options& options) {
    return options.record || writes_engine_script(options) || !options.solver.empty() || options.components_given ||
           !options.matrix_file.empty() || options.sweep.given();
}

std::string matrix_name(const Options& options) {
    if (options.sweep.given()) return sweep_description(options.sweep);
    return options.matrix_file.empty() ? "built-in" : options.matrix_file;
}

std::string usage_line(std::string_view error) {
    return "casegen: " + std::string(error) + "; usage: casegen [OPTION]... [DECK] (casegen --help lists the options)";
}

// The text is one raw literal, so the option names and defaults in it are copies that have to be
// changed by hand along with long_option() and short_options(). A closing parenthesis followed
// directly by a double quote would end it early.
std::string help_text() {
    return R"(usage: casegen [OPTION]... [DECK]
Writes the run set of the setup deck DECK: every run's solver input file
<run>.dat and collection control file <run>.clt, and the job list
sample.qjob. Without DECK, or with -, the deck is read from standard input.

  -C, --directory=DIR     write the run set into DIR, which must exist
                          (default: the current directory)
      --check             read and check the deck, print it as read and the
                          run plan, warn about doubtful lines; write no file
      --json              with --check: print the run plan as the run set
                          record run-set.json holds it, without its file list
  -m, --matrix=FILE       read the case matrix from FILE, not the built-in one
      --heel=LIST, --speed=LIST, --yaw=LIST, --dkeel=LIST, --drudr=LIST
                          build the case matrix from lists instead: a group
                          for every heel, in it a set for every yaw, dkeel
                          and drudr together, the speeds (knots) in each set;
                          a LIST is values and ranges FIRST:LAST:STEP, comma
                          separated (0,4:12:0.5); a list left out is 0, the
                          speeds' excepted
      --upright-speed=LIST
                          the upright runs' speeds (knots); none without it
      --print-matrix      print the built-in case matrix, or the sweep's, in
                          that file's format (takes no deck and no other
                          option but the sweep's)
      --components=LIST   the components present, a comma list out of
                          hull,keel,bulb,wing,frud,rudr,surf
                          (default: hull,keel,bulb,wing,rudr,surf)
      --plot=FILE         also write a picture of the run plan (SVG) to FILE;
                          with --check, the only file written
      --slurm             also write the cluster submission script sample.slurm
      --slurm-option=TEXT add the line "#SBATCH TEXT" to it (repeatable)
      --slurm-base-option=TEXT, --slurm-follow-up-option=TEXT
                          the same for the base runs' or the follow-up
                          runs' job arrays only (repeatable)
      --local             also write sample.local, which runs the study on this
                          machine with GNU make
      --sge               also write the Grid Engine submission script
                          sample.sge
      --sge-option=TEXT   add the line "#$ TEXT" to it (repeatable)
      --sge-base-option=TEXT, --sge-follow-up-option=TEXT
                          the same for the base runs' or the follow-up
                          runs' array jobs only (repeatable)
      --max-running=N     let at most N tasks of each job array (N runs on
                          this machine) run at once
      --solver=COMMAND    start the solver with COMMAND before the run name,
                          in the job list and every script (default:
                          velkor-and-quorin.exec)
      --task-setup=LINE   a line of bash every task of a script runs before
                          the solver, such as "module load velkor/3.2"
                          (repeatable)
      --record            also write the run set record run-set.json (calls
                          with a matrix file, a sweep, components, a
                          script or a solver of their own always do); a call
                          with none of these retires the files of an earlier
                          record
  -q, --quiet             print no warnings (errors still)
      --strict            fail on any warning, before anything is written
      --no-sync           put the run set in place without syncing it to
                          stable storage first (a scratch study)
  -h, --help              print this help and exit
      --version           print the name and version and exit

Exit status: 0 when the run set is written (or the deck checks), 1 when a
read or a write fails, 2 for a wrong command line, 70 for an internal error
(a fault in casegen itself).
)";
}

}  // namespace casegen
