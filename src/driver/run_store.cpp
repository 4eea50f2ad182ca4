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

// Nothing taken for granted: any field may be full, none the deck's.
ConditionNameFields unknown_name_fields() {
    ConditionNameFields fields;
    fields.reach.fill(TextField::length);
    fields.holds_deck_name.fill(false);
    return fields;
}

// The deck's values, all but the first `overwritten` condition names, which
// the run sets: a run of 100 conditions would copy 25 KB of names for nothing,
// and a name field that still holds the deck's name is not copied again.
void take_deck_values(Store& store, const Store& deck, std::int32_t overwritten, ConditionNameFields& names) {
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
        const auto k = static_cast<std::size_t>(j - 1);
        if (names.holds_deck_name[k]) continue;
        c.cndnam(j) = d.cndnam(j);
        names.reach[k] = TextField::length;
        names.holds_deck_name[k] = true;
    }
}

// `names` is kept up to date with the names put.
void fill_store(Store& store, const Store& deck, const PlannedRun& run, const NetworkNames& networks,
                ConditionNameFields& names) {
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(run.conditions.size(), max_conditions));
    take_deck_values(store, deck, count, names);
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
        const auto k = static_cast<std::size_t>(j - 1);
        put_text(c.cndnam(j).data(), TextField::length, condition.name, static_cast<std::size_t>(names.reach[k]));
        names.reach[k] = static_cast<std::int32_t>(std::min<std::size_t>(condition.name.size(), TextField::length));
        names.holds_deck_name[k] = false;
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
    ConditionNameFields names = unknown_name_fields();
    fill_store(*store, deck, run, networks, names);
    return store;
}

// A new store's names are blank, but nothing is taken for granted.
RunStoreFiller::RunStoreFiller(const Store& deck)
    : deck_(deck), store_(std::make_unique<Store>()), names_(unknown_name_fields()) {}

const Store& RunStoreFiller::fill(const PlannedRun& run, const NetworkNames& networks) {
    fill_store(*store_, deck_, run, networks, names_);
    return *store_;
}

}  // namespace casegen
