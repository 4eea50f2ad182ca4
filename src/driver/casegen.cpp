#include "driver/casegen.hpp"

#include "driver/defdat.hpp"
#include "driver/setup_deck.hpp"
#include "jobs/collection_file.hpp"
#include "jobs/job_list.hpp"
#include "outdat/outdat.hpp"
#include "textrec/directory_lock.hpp"

namespace casegen {

namespace {

void store_network_names(CConst& c, const NetworkNames& n) {
    c.nethl = n.hull;
    c.netkl = n.keel;
    c.netbl = n.bulb;
    c.netwg = n.wing;
    c.netfr = n.frud;
    c.netrd = n.rudr;
    c.netfs = n.surf;
}

}  // namespace

void store_run(Store& store, const PlannedRun& run, const TextField& deck_restart) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;
    i.nside = run.nside;
    i.ileak = run.ileak;
    i.nrcond = static_cast<std::int32_t>(run.conditions.size());
    std::int32_t j = 0;
    for (const PlannedCondition& condition : run.conditions) {
        ++j;
        r.speed(j) = condition.speed;
        r.heel(j) = condition.heel;
        r.yaw(j) = condition.yaw;
        r.dkeel(j) = condition.dkeel;
        r.drudr(j) = condition.drudr;
        r.sink(j) = r.trim(j) = 0.0f;
        c.cndnam(j) = condition.name;
    }
    c.datdir = run.dataset_directory;
    c.rstdir = run.deck_restart ? deck_restart : TextField("none");
    store.lconst = run.components;
}

void write_run_set(Store& store, const RunPlan& plan) {
    const TextField deck_restart = store.cconst.rstdir;
    start_job_list();
    store_network_names(store.cconst, plan.networks);
    for (const PlannedRun& run : plan.runs) {
        store_run(store, run, deck_restart);
        const TextField name(run.name);
        defdat(store);
        outdat(store, name);
        outclt(store, name);
        outjob(name);
    }
    finish_job_list();
}

RunPlan run_casegen(Store& store, const CaseMatrix& matrix, FreeFormReader& deck, const LConst& flags,
                    const std::function<void(const RunPlan&)>& also, std::string_view directory) {
    read_setup_deck(store, deck, flags);
    const DirectoryLock one_writer = lock_output_directory(directory);
    RunPlan plan = plan_runs(matrix, store.lconst);
    write_run_set(store, plan);
    if (also) also(plan);
    return plan;
}

}  // namespace casegen
