#include "driver/run_store.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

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

// The deck's reals, all but the first `overwritten` values of each
// condition array, which the run sets: a run of 100 conditions would copy
// 2.8 KB of them for nothing.
void take_deck_reals(RConst& r, const RConst& d, std::int32_t overwritten) {
    constexpr std::size_t arrays_begin = offsetof(RConst, speed);
    constexpr std::size_t arrays_end = offsetof(RConst, xdatum);
    constexpr ConditionArray<float> RConst::*arrays[] = {&RConst::speed, &RConst::heel,  &RConst::yaw, &RConst::dkeel,
                                                         &RConst::drudr, &RConst::sink, &RConst::trim};
    static_assert(arrays_end - arrays_begin == std::size(arrays) * sizeof(ConditionArray<float>));
    auto* to = reinterpret_cast<unsigned char*>(&r);
    const auto* from = reinterpret_cast<const unsigned char*>(&d);
    std::memcpy(to, from, arrays_begin);
    std::memcpy(to + arrays_end, from + arrays_end, sizeof(RConst) - arrays_end);
    if (overwritten >= max_conditions) return;
    const auto kept = static_cast<std::size_t>(max_conditions - overwritten) * sizeof(float);
    for (const auto array : arrays) std::memcpy(&(r.*array)(overwritten + 1), &(d.*array)(overwritten + 1), kept);
}

// The deck's values, all but what the run sets: the first `overwritten`
// condition names and values, the dataset and restart directories and the
// network names. A name field that still holds the deck's name is not
// copied again.
void take_deck_values(Store& store, const DeckStoreCopy& deck, std::int32_t overwritten,
                      ConditionNameFields& names) {
    store.iconst = deck.iconst;
    take_deck_reals(store.rconst, deck.rconst, overwritten);
    store.lconst = deck.lconst;
    store.foilopts = deck.foilopts;
    store.surfopts = deck.surfopts;
    CConst& c = store.cconst;
    // Every text field but the names: title and netdir from the deck; datdir,
    // rstdir and the seven network names the run sets (fill_store). A new
    // one must be added to one or the other.
    static_assert(sizeof(CConst) == 11 * sizeof(TextField) + sizeof(ConditionArray<TextField>));
    c.title = deck.title;
    c.netdir = deck.netdir;
    auto deck_name = deck.names.begin();
    for (std::int32_t j = overwritten + 1; j <= max_conditions; ++j) {
        while (deck_name != deck.names.end() && deck_name->first < j) ++deck_name;
        const auto k = static_cast<std::size_t>(j - 1);
        if (names.holds_deck_name[k]) continue;
        const std::string_view name =
            deck_name != deck.names.end() && deck_name->first == j ? std::string_view(deck_name->second) : "";
        put_text(c.cndnam(j).data(), TextField::length, name, static_cast<std::size_t>(names.reach[k]));
        names.reach[k] = static_cast<std::int32_t>(name.size());
        names.holds_deck_name[k] = true;
    }
}

// `names` is kept up to date with the names put.
void fill_store(Store& store, const DeckStoreCopy& deck, const PlannedRun& run, const NetworkNames& networks,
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
    c.rstdir = restart_directory(run, deck.rstdir);
    store_network_names(c, networks);
    store.lconst = run.components;
    defdat(store);
}

}  // namespace

TextField restart_directory(const PlannedRun& run, const TextField& deck_restart) {
    return run.deck_restart() ? deck_restart : TextField("none");
}

DeckStoreCopy::DeckStoreCopy(const Store& deck)
    : iconst(deck.iconst),
      rconst(deck.rconst),
      lconst(deck.lconst),
      foilopts(deck.foilopts),
      surfopts(deck.surfopts),
      title(deck.cconst.title),
      netdir(deck.cconst.netdir),
      rstdir(deck.cconst.rstdir) {
    for (std::int32_t j = 1; j <= max_conditions; ++j)
        if (const std::string_view name = deck.cconst.cndnam(j).trimmed(); !name.empty()) names.emplace_back(j, name);
}

std::unique_ptr<Store> make_run_store(const Store& deck, const PlannedRun& run, const NetworkNames& networks) {
    auto store = std::make_unique<Store>();
    ConditionNameFields names = unknown_name_fields();
    fill_store(*store, DeckStoreCopy(deck), run, networks, names);
    return store;
}

// The deck's store holds the deck's names, each to its trimmed length.
RunStoreFiller::RunStoreFiller(std::unique_ptr<Store> deck) : deck_(*deck), store_(std::move(deck)) {
    for (std::int32_t j = 1; j <= max_conditions; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        names_.reach[k] = store_->cconst.cndnam(j).trimmed_length();
        names_.holds_deck_name[k] = true;
    }
}

const Store& RunStoreFiller::fill(const PlannedRun& run, const NetworkNames& networks) {
    fill_store(*store_, deck_, run, networks, names_);
    return *store_;
}

}  // namespace casegen
