/*
 * Builds the store of a single run in layers: the deck's settings first, then the run's modes,
 * names, flags and conditions, and the per-run defaults last. The deck's store is only read, so it
 * can serve each run of a plan afresh.
 */
#include "driver/run_store.hpp"

#include <algorithm>
#include <cstddef>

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

Store make_run_store(const Store& deck, const PlannedRun& run, std::span<const PlannedCondition> conditions,
                     const NetworkNames& networks) {
    Store store;
    // Copies just the RunSettings part; whatever else Store holds starts fresh.
    static_cast<RunSettings&>(store) = deck;
    IConst& i = store.iconst;
    i.nside = run.nside();
    i.ileak = run.ileak();
    store_network_names(store.cconst, networks);
    store.lconst = run.components;

    // The store holds 100 conditions; a longer list is written up to there.
    const std::size_t count = std::min<std::size_t>(conditions.size(), max_conditions);
    RunConditions& stored = store.run;
    stored.conditions.reserve(count);
    for (const PlannedCondition& c : conditions.first(count))
        stored.conditions.push_back({c.speed, c.heel, c.yaw, c.dkeel, c.drudr, 0.0f, 0.0f, c.name});
    stored.datdir = run.dataset_directory;
    stored.rstdir = restart_directory(run, deck.run.rstdir);
    // Has to follow the modes set above: defdat clamps them and derives nfilty and ifloat from
    // them, so an earlier call would work from the deck's modes.
    defdat(store);
    return store;
}

}  // namespace casegen
