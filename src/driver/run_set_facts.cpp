/*
 * Collects what the run set record says about a call: the deck's bytes as they were read, the
 * command line's choices and the plan with one restart record per run. DeckCopy has to be set up
 * before the deck is read, because it sees only bytes read after its tap is in place; its text is
 * then passed to run_set_facts.
 */
#include "driver/run_set_facts.hpp"

#include "driver/engine_scripts.hpp"
#include "driver/run_store.hpp"
#include "driver/version.hpp"
#include "outdat/deck_fields.hpp"

namespace casegen {

DeckCopy::DeckCopy(LineInput& deck) : deck_(deck) {
    // The tap keeps this object's address, so the object must stay in place for as long as `deck_`
    // may read.
    deck_.tap_reads([this](std::string_view bytes) { bytes_.append(bytes); });
}

std::string DeckCopy::lines_read() {
    // The count is taken before finish_line, which brings the rest of that last line through the
    // tap into `bytes_`.
    const std::int64_t lines = deck_.line_number();
    deck_.finish_line();
    return std::string(casegen::lines_read(bytes_, lines));
}

RunSetFacts run_set_facts(const Options& options, std::string deck_bytes, const RunPlan& plan,
                          const TextField& deck_restart) {
    RunSetFacts facts;
    facts.version = plain_version();
    facts.deck_name = options.deck.empty() ? "-" : options.deck;
    facts.deck_bytes = std::move(deck_bytes);
    facts.matrix = matrix_name(options);
    facts.components = plan.components;
    facts.slurm = options.slurm;
    facts.sbatch_options = options.slurm_options;
    facts.sbatch_base_options = options.slurm_base_options;
    facts.sbatch_follow_up_options = options.slurm_follow_up_options;
    facts.max_running = options.max_running;
    facts.engine_scripts = engine_script_names(options);
    facts.solver = task_settings(options).solver;
    facts.task_setup = options.task_setup;
    facts.sge = options.sge;
    facts.qsub_options = options.sge_options;
    facts.qsub_base_options = options.sge_base_options;
    facts.qsub_follow_up_options = options.sge_follow_up_options;
    // Only the address is kept, so `plan` must outlive the returned facts.
    facts.plan = &plan;
    // The restart record each run's case input file holds.
    RunConditions directories;
    // Records follow the order of the plan's runs. The directory comes from the same
    // restart_directory that make_run_store uses, so both name the same one.
    for (const PlannedRun& run : plan.runs) {
        directories.datdir = run.dataset_directory;
        directories.rstdir = restart_directory(run, deck_restart);
        facts.restart_records.push_back(restart_record(directories));
    }
    return facts;
}

}  // namespace casegen
