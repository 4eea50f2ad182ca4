// What the files of a run set's directory say of its tasks: the list of
// submitted tasks that an engine's script appends to ("<job>_<task> <run>
// <submission>" a line) and each run's <run>.outcome, which a task writes when
// the solver has ended ("exit-status=N job=<job>_<task> submission=S ...").
// casegen starts no program, so it cannot ask the cluster what is queued.
#pragma once

#include <cstddef>
#include <string_view>

namespace casegen {

// How many runs listed in `jobs_file`, in the current directory, have a
// latest task that left no outcome: those tasks may still be queued or
// running. 0 without the file.
std::size_t tasks_without_outcome(std::string_view jobs_file);

}  // namespace casegen
