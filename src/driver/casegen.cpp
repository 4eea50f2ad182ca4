/*
 * Carries a call from the deck to the finished run set. run_casegen reads the deck into a store,
 * plans the runs from it and hands both to write_planned_run_set, which can also be called
 * directly with a plan made elsewhere. From there on the work is done on one locked directory: job
 * list, case inputs and collection files, engine scripts, then the keeper's finish. The plan
 * picture comes last.
 */
#include "driver/casegen.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "driver/engine_scripts.hpp"
#include "driver/run_store.hpp"
#include "driver/setup_deck.hpp"
#include "jobs/collection_file.hpp"
#include "jobs/job_list.hpp"
#include "outdat/outdat.hpp"
#include "plot/plan_picture.hpp"
#include "runset/run_set_keeper.hpp"

namespace casegen {

namespace {

void warn(const std::string& text) { std::fputs(("casegen: warning: " + text + "\n").c_str(), stderr); }

}  // namespace

// A sweep takes precedence over a matrix file; with neither, the matrix label is the empty file
// name.
PictureLabels picture_labels(const Options& options, std::string_view case_title) {
    return {std::string(case_title), options.deck.empty() ? "standard input" : options.deck,
            options.sweep.given() ? sweep_description(options.sweep) : options.matrix_file};
}

// The job list is written before any run's files. Each run then gets a store of its own, made from
// the deck's values and that run's conditions, so the deck's store stays unchanged from run to
// run.
void write_run_set(RunSetDirectory& directory, const Store& deck, const RunPlan& plan, std::string_view solver) {
    write_job_list(directory, plan, solver);
    CaseInputWriter case_inputs;
    for (const PlannedRun& run : plan.runs) {
        case_inputs.write(directory, make_run_store(deck, run, plan.conditions(run), plan.networks), run.name);
        outclt(directory, run, plan.conditions(run));
    }
}

RunPlan run_casegen(const CaseMatrix& matrix, FreeFormReader& deck, const Options& options, DeckCopy* deck_copy,
                    FileFaults* faults) {
    Store deck_values;
    read_setup_deck(deck_values, deck, options.components);
    std::string deck_lines;
    // Without a deck copy the record's deck lines stay empty, even when a record is kept.
    if (keeps_run_set_record(options) && deck_copy != nullptr) deck_lines = deck_copy->lines_read();
    RunPlan plan = plan_runs(matrix, deck_values.lconst);
    write_planned_run_set(deck_values, plan, options, std::move(deck_lines), faults);
    return plan;
}

void write_planned_run_set(const Store& deck_values, const RunPlan& plan, const Options& options,
                           std::string deck_lines, FileFaults* faults) {
    RunSetDirectory directory = RunSetDirectory::lock(options.directory.empty() ? "." : options.directory, warn, faults);
    for (const std::string& warning : unfinished_task_warnings()) warn(warning);
    // A case input and a collection control file a run; the job list, the
    // engines' scripts and the record.
    directory.expect_files(2 * plan.runs.size() + 16);
    // Declared after the directory, so it is destroyed before it, also when a write below throws.
    RunSetKeeper keeper(directory, warn);
    write_run_set(directory, deck_values, plan, task_settings(options).solver);
    write_engine_scripts(directory, plan, options);
    if (keeps_run_set_record(options)) {
        const RunSetFacts facts = run_set_facts(options, std::move(deck_lines), plan, deck_values.run.rstdir);
        keeper.finish(&facts, options.sync);
    } else {
        // The keeper is finished without a record too; null facts tell it that there is none.
        keeper.finish(nullptr, options.sync);
    }
    if (!options.plot_file.empty())
        write_plan_picture(options.plot_file, plan, picture_labels(options, deck_values.cconst.title.trimmed()));
}

}  // namespace casegen
