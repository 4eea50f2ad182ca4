#include "jobs/run_outcome.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/failure.hpp"

namespace casegen {

std::string run_outcome_name(std::string_view run) { return std::string(run) + ".outcome"; }

void remove_run_outcome(const RunSetDirectory& directory, std::string_view run) {
    const std::string name = run_outcome_name(run);
    // A task that ends after the directory was listed writes an outcome
    // that names the input it ran, which this call replaces: it counts for
    // nothing, as one written after the removal would.
    if (!directory.may_hold_file(name)) return;
    if (::unlink(name.c_str()) != 0 && errno != ENOENT)
        fail_file(name, "remove", errno, "removing the outcome of a run written anew");
}

}  // namespace casegen
