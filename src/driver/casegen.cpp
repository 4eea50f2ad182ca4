#include "driver/casegen.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "driver/run_store.hpp"
#include "driver/setup_deck.hpp"
#include "files/directory_lock.hpp"
#include "jobs/collection_file.hpp"
#include "jobs/job_list.hpp"
#include "jobs/slurm_script.hpp"
#include "jobs/study_jobs.hpp"
#include "outdat/outdat.hpp"
#include "plot/plan_picture.hpp"
#include "runset/run_set_keeper.hpp"

namespace casegen {

namespace {

void warn(const std::string& text) { std::fputs(("casegen: warning: " + text + "\n").c_str(), stderr); }

}  // namespace

PictureLabels picture_labels(const Options& options, std::string_view case_title) {
    return {std::string(case_title), options.deck.empty() ? "standard input" : options.deck, options.matrix_file};
}

void write_run_set(std::unique_ptr<Store> deck, const RunPlan& plan) {
    start_job_list();
    RunStoreFiller stores(std::move(deck));
    CaseInputWriter case_inputs;
    for (const PlannedRun& run : plan.runs) {
        case_inputs.write(stores.fill(run, plan.networks), TextField(run.name));
        outclt(run);
        outjob(run);
    }
    finish_job_list();
}

RunPlan run_casegen(const CaseMatrix& matrix, FreeFormReader& deck, const Options& options,
                    DeckCopy* deck_copy) {
    auto deck_values = std::make_unique<Store>();
    read_setup_deck(*deck_values, deck, options.components);
    const bool keeps_record = keeps_run_set_record(options);
    std::string deck_lines;
    if (keeps_record && deck_copy != nullptr) deck_lines = deck_copy->lines_read();

    const DirectoryLock one_writer = lock_output_directory(options.directory.empty() ? "." : options.directory);
    if (const std::size_t tasks = tasks_without_outcome(slurm_jobs_file_name); tasks != 0)
        warn(std::string(slurm_jobs_file_name) + " lists " + std::to_string(tasks) + " task" + (tasks == 1 ? "" : "s") +
             " without an outcome, which may still be queued or running: see bash sample.slurm --status, and --cancel");
    RunPlan plan = plan_runs(matrix, deck_values->lconst);
    RunSetKeeper keeper(warn);
    keeper.begin(run_set_file_names(plan, options.slurm), keeps_record);
    // The run stores are filled in the deck's own store.
    const TextField case_title = deck_values->cconst.title;
    const TextField deck_restart = deck_values->cconst.rstdir;
    write_run_set(std::move(deck_values), plan);
    if (options.slurm)
        write_slurm_script(plan, {options.slurm_options, options.slurm_base_options, options.slurm_follow_up_options,
                                  options.max_running});
    if (!options.plot_file.empty())
        write_plan_picture(options.plot_file, plan, picture_labels(options, case_title.trimmed()));
    if (keeps_record) {
        const RunSetFacts facts = run_set_facts(options, std::move(deck_lines), plan, deck_restart);
        keeper.finish(&facts);
    } else {
        keeper.finish(nullptr);
    }
    return plan;
}

}  // namespace casegen
