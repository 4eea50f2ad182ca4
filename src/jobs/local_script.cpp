/*
 * Supplies what the make engine adds to the common script: its name, its step wording, its fixed
 * text and one generated setting, all handed to write_engine_script as a LocalScript.
 */
#include "jobs/local_script.hpp"

#include <string>

#include "jobs/script_parts.hpp"

namespace casegen {

std::string_view LocalScript::script_name() const { return "sample.local"; }

std::string_view LocalScript::writing_step() const { return "writing the workstation script"; }

std::string_view LocalScript::engine_text() const { return local_text(); }

std::string LocalScript::settings_text() const {
    // A limit of 0 gives max_running='' and 8 gives max_running=8.
    return "\n# At most this many runs at once, whatever -j asks (empty: no limit).\nmax_running=" +
           (max_running_ == 0 ? std::string("''") : std::to_string(max_running_)) + "\n";
}

void write_local_script(RunSetDirectory& directory, const RunPlan& plan, std::uint32_t max_running,
                        const TaskSettings& task) {
    write_engine_script(directory, plan, task, LocalScript(max_running));
}

}  // namespace casegen
