// The writer of a run set's case input files keeps the sections before the
// iteration schedule and writes them again for a run of equal settings and
// first heel. Every file must come out as a fresh writer makes it, whatever
// the writer wrote before.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "driver/defdat.hpp"
#include "outdat/outdat.hpp"
#include "store/parameter_store.hpp"

namespace casegen::testing {
namespace {

// A base run with every component, a datum point and three conditions.
Store run_store() {
    Store s;
    s.iconst.nside = 2;
    s.iconst.ileak = 0;
    s.iconst.isavf = 2;
    s.lconst = {true, true, true, true, true, true, true};
    defdat(s);
    s.cconst.title = "case title";
    s.cconst.netdir = "networks";
    for (TextField* net : {&s.cconst.nethl, &s.cconst.netkl, &s.cconst.netbl, &s.cconst.netwg, &s.cconst.netfr,
                           &s.cconst.netrd, &s.cconst.netfs})
        *net = "net";
    s.run.datdir = "run/data";
    s.run.rstdir = "restart";
    s.rconst.sref = 12.5f;
    s.rconst.ycsail0 = 4.0f;
    for (std::int32_t j = 1; j <= 3; ++j)
        s.run.conditions.push_back({0.5f * static_cast<float>(j), 10.0f, 2.0f, 1.0f, -1.0f, 0.0f, 0.0f,
                                    "r10a01v0" + std::to_string(j)});
    return s;
}

// Every condition value but the first heel, and the run's directories, changed.
void change_run_values(Store& s) {
    for (std::size_t j = 0; j < s.run.conditions.size(); ++j) {
        StoredCondition& c = s.run.conditions[j];
        c.name = "other" + std::to_string(j);
        c.speed += 1.0f;
        if (j > 0) c.heel += 3.0f;
        c.yaw += 1.0f;
        c.dkeel += 1.0f;
        c.drudr += 1.0f;
        c.sink = 0.5f;
        c.trim = 0.25f;
    }
    s.run.datdir = "other/data";
    s.run.rstdir = "other restart";
}

TEST(CaseInputWriter, EveryFileComesOutAsAFreshWriterMakesIt) {
    const Store base = run_store();
    std::vector<Store> stores;
    auto next = [&](auto change) {
        stores.push_back(stores.empty() ? base : stores.back());
        change(stores.back());
    };
    next([](Store&) {});
    next([](Store& s) { change_run_values(s); });              // kept sections written again
    next([](Store& s) { s.run.conditions[0].heel = 20.0f; });   // the first heel
    next([](Store& s) { s.run.conditions[0].heel = -0.0f; });   // and its sign of zero
    next([](Store& s) { s.run.conditions[0].heel = 0.0f; });
    next([](Store& s) { s.run.conditions.clear(); });           // no conditions at all
    next([](Store& s) { s.cconst.title = "other title"; });     // a text they read
    // Each text they read, the network names of components not written included.
    for (TextField CConst::*text : {&CConst::netdir, &CConst::nethl, &CConst::netkl, &CConst::netbl, &CConst::netwg,
                                    &CConst::netfr, &CConst::netrd, &CConst::netfs})
        next([text](Store& s) { s.cconst.*text = "other " + std::string((s.cconst.*text).trimmed()); });
    next([](Store& s) { s.lconst.lkeel = false; });  // a component
    // 0 and -0 are equal settings: their fields must show alike, in F, E and I.
    next([](Store& s) { s.rconst.sref = -0.0f; });
    next([](Store& s) { s.rconst.sref = 0.0f; });
    next([](Store& s) { s.rconst.resid1 = -0.0f; });
    next([](Store& s) { s.surfopts.cnorm = -0.0f; });
    next([](Store& s) { s.iconst.ileak = 1; });  // a follow-up
    next([](Store& s) { s.foilopts.fracfr = 0.25f; });
    next([](Store& s) { s.surfopts.cnorm = 3.0f; });
    next([](Store& s) { s.rconst.xdatum = 1.5f; });
    next([](Store& s) { s.rconst.xdatum = std::numeric_limits<float>::quiet_NaN(); });  // equal to nothing
    next([](Store& s) { s.rconst.xdatum = std::numeric_limits<float>::quiet_NaN(); });
    next([&](Store& s) { s = base; });  // back to the first

    CaseInputWriter kept;
    for (std::size_t k = 0; k < stores.size(); ++k) {
        SCOPED_TRACE("store " + std::to_string(k));
        CaseInputWriter fresh;
        EXPECT_EQ(kept.text(stores[k]), fresh.text(stores[k]));
    }
}

}  // namespace
}  // namespace casegen::testing
