#include "driver/casegen.hpp"

#include <memory>

#include "driver/run_store.hpp"
#include "driver/setup_deck.hpp"
#include "files/directory_lock.hpp"
#include "jobs/collection_file.hpp"
#include "jobs/job_list.hpp"
#include "jobs/slurm_script.hpp"
#include "outdat/outdat.hpp"

namespace casegen {

void write_run_set(const Store& deck, const RunPlan& plan) {
    start_job_list();
    for (const PlannedRun& run : plan.runs) {
        outdat(*make_run_store(deck, run, plan.networks), TextField(run.name));
        outclt(run);
        outjob(run);
    }
}

RunPlan run_casegen(const CaseMatrix& matrix, FreeFormReader& deck, const LConst& flags,
                    const RunSetExtras& extras) {
    auto deck_values = std::make_unique<Store>();
    read_setup_deck(*deck_values, deck, flags);
    const DirectoryLock one_writer = lock_output_directory();
    RunPlan plan = plan_runs(matrix, deck_values->lconst);
    write_run_set(*deck_values, plan);
    if (extras.slurm) write_slurm_script(plan, extras.slurm_options);
    return plan;
}

}  // namespace casegen
