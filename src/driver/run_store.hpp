// The store of one run: the deck's values, what the plan sets apart for this
// run, and the per-run defaults over both. The writers and the deck check
// see a run only through it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plan/run_plan.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// The restart directory a run's case input file names: the deck's for a
// base run, none for a follow-up.
TextField restart_directory(const PlannedRun& run, const TextField& deck_restart);

// A new store holding the deck's values with `run`'s modes, conditions,
// dataset and restart directories, component flags and the network names,
// then the per-run defaults applied (defdat).
std::unique_ptr<Store> make_run_store(const Store& deck, const PlannedRun& run, const NetworkNames& networks);

// What a run takes from the deck's store: all of it, its condition names
// kept as the texts of the fields that are not blank (a deck names none).
struct DeckStoreCopy {
    explicit DeckStoreCopy(const Store& deck);

    IConst iconst;
    RConst rconst;
    LConst lconst;
    FoilOpts foilopts;
    SurfOpts surfopts;
    TextField title, netdir, rstdir;
    // Condition number and trimmed name.
    std::vector<std::pair<std::int32_t, std::string>> names;
};

// What a filled store's condition name fields hold: how far each may hold
// more than blanks, and whether it holds the deck's own name.
struct ConditionNameFields {
    std::array<std::int32_t, max_conditions> reach;
    std::array<bool, max_conditions> holds_deck_name;
};

// One store filled for run after run of one deck, as the writers use it. It
// knows how far each condition name field may hold more than blanks, so that
// a short name after a short name blanks the few columns between them, not
// 255, and which fields still hold the deck's names. It takes over the
// deck's store as the store it fills, keeping a copy of the deck's values:
// a second store of 32 KB took eight fresh pages.
class RunStoreFiller {
public:
    explicit RunStoreFiller(std::unique_ptr<Store> deck);

    // The store of `run`, the same as make_run_store's over the deck given;
    // valid until the next fill.
    const Store& fill(const PlannedRun& run, const NetworkNames& networks);

private:
    DeckStoreCopy deck_;
    std::unique_ptr<Store> store_;
    ConditionNameFields names_;
};

}  // namespace casegen
