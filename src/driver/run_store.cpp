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

// The deck's values, all but the first `overwritten` condition names, which
// the run sets: a run of 100 conditions would copy 25 KB of names for nothing.
// The names copied may reach to the end of their fields.
void take_deck_values(Store& store, const Store& deck, std::int32_t overwritten, std::int32_t* name_reach) {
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
        if (name_reach != nullptr) name_reach[j - 1] = TextField::length;
    }
}

// `name_reach`, when given, says how far each name field may hold more than
// blanks, and is kept up to date.
void fill_store(Store& store, const Store& deck, const PlannedRun& run, const NetworkNames& networks,
                std::int32_t* name_reach) {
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
        TextField& name = c.cndnam(j);
        if (name_reach == nullptr) {
            name = condition.name;
        } else {
            std::int32_t& reach = name_reach[j - 1];
            put_text(name.data(), TextField::length, condition.name, static_cast<std::size_t>(reach));
            reach = static_cast<std::int32_t>(std::min<std::size_t>(condition.name.size(), TextField::length));
        }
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

void fill_run_store(Store& store, const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    fill_store(store, deck, run, networks, nullptr);
}

std::unique_ptr<Store> make_run_store(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    auto store = std::make_unique<Store>();
    fill_run_store(*store, deck, run, networks);
    return store;
}

RunStoreFiller::RunStoreFiller() : store_(std::make_unique<Store>()) {
    // A new store's names are blank, but nothing is taken for granted.
    name_reach_.fill(TextField::length);
}

const Store& RunStoreFiller::fill(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    fill_store(*store_, deck, run, networks, name_reach_.data());
    return *store_;
}

}  // namespace casegen
