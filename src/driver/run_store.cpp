#include "driver/run_store.hpp"

#include <algorithm>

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

// How far each condition name field of a store may hold more than blanks.
using NameReach = std::array<std::int32_t, max_conditions>;

// The deck's values, all but the first `overwritten` condition names, which
// the run sets: a run of 100 conditions would copy 25 KB of names for nothing.
// The names copied may reach to the end of their fields.
void take_deck_values(Store& store, const Store& deck, std::int32_t overwritten, NameReach& name_reach) {
    store.iconst = deck.iconst;
    store.rconst = deck.rconst;
    store.lconst = deck.lconst;
    store.foilopts = deck.foilopts;
    store.surfopts = deck.surfopts;
    CConst& c = store.cconst;
    const CConst& d = deck.cconst;
    // Every text field but the names, listed: a new one must be added here.
    static_assert(sizeof(CConst) == 11 * sizeof(TextField) + sizeof(ConditionArray<TextField>));
    c.title = d.title;
    c.netdir = d.netdir;
    c.datdir = d.datdir;
    c.nethl = d.nethl;
    c.netkl = d.netkl;
    c.netbl = d.netbl;
    c.netwg = d.netwg;
    c.netfr = d.netfr;
    c.netrd = d.netrd;
    c.netfs = d.netfs;
    c.rstdir = d.rstdir;
    for (std::int32_t j = overwritten + 1; j <= max_conditions; ++j) {
        c.cndnam(j) = d.cndnam(j);
        name_reach[static_cast<std::size_t>(j - 1)] = TextField::length;
    }
}

// `name_reach` is kept up to date with the names put.
void fill_store(Store& store, const Store& deck, const PlannedRun& run, const NetworkNames& networks,
                NameReach& name_reach) {
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(run.conditions.size(), max_conditions));
    take_deck_values(store, deck, count, name_reach);
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;
    i.nside = run.nside();
    i.ileak = run.ileak();
    i.nrcond = count;
    for (std::int32_t j = 1; j <= count; ++j) {
        const PlannedCondition& condition = run.conditions[static_cast<std::size_t>(j - 1)];
        r.speed(j) = condition.speed;
        r.heel(j) = condition.heel;
        r.yaw(j) = condition.yaw;
        r.dkeel(j) = condition.dkeel;
        r.drudr(j) = condition.drudr;
        r.sink(j) = r.trim(j) = 0.0f;
        std::int32_t& reach = name_reach[static_cast<std::size_t>(j - 1)];
        put_text(c.cndnam(j).data(), TextField::length, condition.name, static_cast<std::size_t>(reach));
        reach = static_cast<std::int32_t>(std::min<std::size_t>(condition.name.size(), TextField::length));
    }
    c.datdir = run.dataset_directory;
    c.rstdir = restart_directory(run, deck.cconst.rstdir);
    store_network_names(c, networks);
    store.lconst = run.components;
    defdat(store);
}

}  // namespace

TextField restart_directory(const PlannedRun& run, const TextField& deck_restart) {
    return run.deck_restart() ? deck_restart : TextField("none");
}

std::unique_ptr<Store> make_run_store(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    auto store = std::make_unique<Store>();
    NameReach whole_fields;  // nothing taken for granted of a new store
    whole_fields.fill(TextField::length);
    fill_store(*store, deck, run, networks, whole_fields);
    return store;
}

RunStoreFiller::RunStoreFiller() : store_(std::make_unique<Store>()) {
    // A new store's names are blank, but nothing is taken for granted.
    name_reach_.fill(TextField::length);
}

const Store& RunStoreFiller::fill(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    fill_store(*store_, deck, run, networks, name_reach_);
    return *store_;
}

}  // namespace casegen
