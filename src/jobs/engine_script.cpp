/*
 * Puts together an engine's bash script as one string and writes it in a single call. The solver's
 * command and the setup lines are checked first, by functions that return the reason for a refusal
 * or an empty string, so a refused setting throws before a file is written. The fixed bash text
 * goes in ahead of the run table and the settings, and the call that starts the script comes last.
 */
#include "jobs/engine_script.hpp"

#include <array>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "jobs/script_parts.hpp"
#include "jobs/study_script.hpp"

namespace casegen {

namespace {

constexpr std::array<EngineFiles, 3> files = {{
    {"sample.slurm", "sample.slurm.jobs"},
    {"sample.local", "sample.local.jobs"},
    {"sample.sge", "sample.sge.jobs"},
}};

// The lines every task runs first and the solver's words, as bash values.
// The site's text is run by eval in the task: a $ in it is meant for then.
std::string task_text(const TaskSettings& task) {
    const auto later = [](std::string_view text) {
        return text.find('$') != std::string_view::npos ? "# shellcheck disable=SC2016 # expanded by the task\n" : "";
    };
    std::string out = "\n# The words that start the solver, the run's name after them (--solver), and\n"
                      "# the lines every task runs first (--task-setup).\n";
    out += later(task.solver) + std::string("solver=") + shell_quoted(task.solver) + "\n";
    if (task.setup.empty()) return out + "task_setup=()\n";
    bool any_later = false;
    for (const std::string& line : task.setup) any_later = any_later || !std::string_view(later(line)).empty();
    // The "$" passed here only makes the helper return its directive. One directive is enough,
    // because ShellCheck applies it to the whole array assignment that follows.
    if (any_later) out += later("$");
    out += "task_setup=(\n";
    for (const std::string& line : task.setup) out += "    " + shell_quoted(line) + "\n";
    return out + ")\n";
}

}  // namespace

// The span stays valid for the whole program, since the table has static storage.
std::span<const EngineFiles> engine_files() { return files; }

std::string refused_solver(std::string_view text) {
    if (text.empty()) return "the solver's command is empty";
    if (has_control_character(text)) return "\"" + printable(text) + "\" holds a control character";
    if (text.find('!') != std::string_view::npos)
        return "\"" + printable(text) + "\" holds a !, which the C shell of the job list reads as history";
    if (text.find('`') != std::string_view::npos)
        return "\"" + printable(text) + "\" holds a backquote, which the C shell of the job list runs as a command";
    if (text.find("$(") != std::string_view::npos)
        return "\"" + printable(text) + "\" holds $(, which the C shell of the job list does not read as bash does";
    // Follows quoting to the end of the text. Within quotes only the same quote character counts,
    // so "it's" in double quotes passes; outside them a backslash shields the next character, so
    // it\'s passes too. An unclosed quote or a final backslash would swallow the run's name that
    // follows.
    char quote = 0;
    bool escaped = false;
    for (char c : text) {
        if (escaped) {
            escaped = false;
        } else if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '\'' || c == '"') {
            quote = c;
        }
    }
    if (quote != 0 || escaped)
        return "\"" + printable(text) + "\" leaves " + (quote != 0 ? "a quote" : "a backslash") +
               " open before the run's name";
    return {};
}

std::string refused_task_setup(std::string_view text) {
    if (text.empty()) return "a task setup line is empty";
    // A tab is a blank like any other in bash.
    for (char c : text) {
        // Characters are tested one at a time so that a tab can be let through.
        if (c != '\t' && has_control_character(std::string_view(&c, 1)))
            return "\"" + printable(text) + "\" holds a control character";
    }
    return {};
}

void write_engine_script(RunSetDirectory& directory, const RunPlan& plan, const TaskSettings& task,
                         const EngineScript& engine) {
    const std::string name(engine.script_name());
    const std::string step(engine.writing_step());
    std::string refused = refused_solver(task.solver);
    // Stops at the first refusal, so the solver's reason is reported before one from a setup line.
    for (std::size_t k = 0; k < task.setup.size() && refused.empty(); ++k) refused = refused_task_setup(task.setup[k]);
    if (!refused.empty()) throw Failure(name + ": " + refused + ", while " + step);

    std::string out(engine.engine_text());
    out += study_text();
    out += "\n# ---- This run set.\n\n";
    out += study_run_table(plan, name, step);
    out += task_text(task);
    out += engine.settings_text();
    // The quoted "$@" hands on the script's arguments with each kept as one word.
    out += "\nstudy_main \"$@\"\n";
    directory.write_file(name, step, out);
}

}  // namespace casegen
