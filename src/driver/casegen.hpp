// The case generation driver: reads the deck, plans the runs, starts the job
// list and writes every run of the plan.
#pragma once

#include "driver/command_line.hpp"
#include "driver/run_set_facts.hpp"
#include "files/run_set_directory.hpp"
#include "input/free_form_reader.hpp"
#include "jobs/engine_script.hpp"
#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "plot/plan_picture.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// Writes the run set of `plan` over the deck's values into `directory`: the
// job list, then per run its case input file, collection file and job line
// (`solver` and the run's name). Throws Failure when a file fails.
void write_run_set(RunSetDirectory& directory, const Store& deck, const RunPlan& plan,
                   std::string_view solver = default_solver);

// The labels of the plan picture: the case title, the deck and the matrix.
PictureLabels picture_labels(const Options& options, std::string_view case_title);

// The whole program run: reads the deck, locks the directory, plans the runs
// over `matrix` with the components of `options` and writes the run set,
// the cluster script, the plan picture and the run set record it asks for,
// retiring an earlier run set's files, all under that lock. `deck_copy`
// taps the deck when the call keeps a record; `faults` is the tests' seam
// into the directory's file operations. Returns the plan it wrote; throws
// Failure when a read, the lock or a file fails.
RunPlan run_casegen(const CaseMatrix& matrix, FreeFormReader& deck, const Options& options,
                    DeckCopy* deck_copy = nullptr, FileFaults* faults = nullptr);

// The same once the deck is read (`deck_lines` its lines for the record) and
// the runs planned: from the lock on.
void write_planned_run_set(const Store& deck_values, const RunPlan& plan, const Options& options,
                           std::string deck_lines, FileFaults* faults = nullptr);

}  // namespace casegen
