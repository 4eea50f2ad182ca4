#include "driver/run_store.hpp"

#include "driver/defdat.hpp"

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

TextField restart_directory(const PlannedRun& run, const TextField& deck_restart) {
    return run.deck_restart() ? deck_restart : TextField("none");
}

std::unique_ptr<Store> make_run_store(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    auto store = std::make_unique<Store>(deck);
    IConst& i = store->iconst;
    RConst& r = store->rconst;
    CConst& c = store->cconst;
    i.nside = run.nside();
    i.ileak = run.ileak();
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(run.conditions.size(), max_conditions));
    i.nrcond = count;
    for (std::int32_t j = 1; j <= count; ++j) {
        const PlannedCondition& condition = run.conditions[static_cast<std::size_t>(j - 1)];
        r.speed(j) = condition.speed;
        r.heel(j) = condition.heel;
        r.yaw(j) = condition.yaw;
        r.dkeel(j) = condition.dkeel;
        r.drudr(j) = condition.drudr;
        r.sink(j) = r.trim(j) = 0.0f;
        c.cndnam(j) = condition.name;
    }
    c.datdir = run.dataset_directory;
    c.rstdir = restart_directory(run, deck.cconst.rstdir);
    store_network_names(c, networks);
    store->lconst = run.components;
    defdat(*store);
    return store;
}

}  // namespace casegen
