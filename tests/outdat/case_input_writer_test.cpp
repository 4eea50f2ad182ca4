// The writer of a run set's case input files keeps the sections before the
// iteration schedule and writes them again for a store that holds the same
// of what they read. Both halves of that are checked here: what those
// sections read of a run (no condition but the first one's heel, not the
// dataset or restart directory), and that every file comes out as a writer
// that keeps nothing makes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/defdat.hpp"
#include "outdat/outdat.hpp"
#include "store/parameter_store.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

constexpr std::string_view iteration_title = "ITERATION INPUT DATA FOR NONLINEAR VELKOR";

// A base run with every component, a datum point and three conditions.
std::unique_ptr<Store> run_store() {
    auto store = std::make_unique<Store>();
    Store& s = *store;
    s.iconst.nside = 2;
    s.iconst.ileak = 0;
    s.iconst.isavf = 2;
    s.iconst.nrcond = 3;
    s.lconst = {true, true, true, true, true, true, true};
    defdat(s);
    s.cconst.title = "case title";
    s.cconst.netdir = "networks";
    for (TextField* net : {&s.cconst.nethl, &s.cconst.netkl, &s.cconst.netbl, &s.cconst.netwg, &s.cconst.netfr,
                           &s.cconst.netrd, &s.cconst.netfs})
        *net = "net";
    s.cconst.datdir = "run/data";
    s.cconst.rstdir = "restart";
    RConst& r = s.rconst;
    r.sref = 12.5f;
    r.ycsail0 = 4.0f;
    for (std::int32_t j = 1; j <= 3; ++j) {
        s.cconst.cndnam(j) = "r10a01v0" + std::to_string(j);
        r.speed(j) = 0.5f * static_cast<float>(j);
        r.heel(j) = 10.0f;
        r.yaw(j) = 2.0f;
        r.dkeel(j) = 1.0f;
        r.drudr(j) = -1.0f;
    }
    return store;
}

// Every condition value but the first heel, and the run's directories, changed.
void change_run_values(Store& s) {
    RConst& r = s.rconst;
    for (std::int32_t j = 1; j <= max_conditions; ++j) {
        s.cconst.cndnam(j) = "other" + std::to_string(j);
        r.speed(j) += 1.0f;
        if (j > 1) r.heel(j) += 3.0f;
        r.yaw(j) += 1.0f;
        r.dkeel(j) += 1.0f;
        r.drudr(j) += 1.0f;
        r.sink(j) = 0.5f;
        r.trim(j) = 0.25f;
    }
    s.cconst.datdir = "other/data";
    s.cconst.rstdir = "other restart";
}

std::string written_by(const std::function<void()>& write, const std::string& run) {
    ScratchDir dir;
    {
        InDirectory in(dir.path());
        write();
    }
    return read_file(dir.path() / (run + ".dat"));
}

std::string leading_sections(const std::string& file) { return file.substr(0, file.find(iteration_title)); }

TEST(CaseInputWriter, LeadingSectionsReadNoConditionButTheFirstHeel) {
    const auto a = run_store();
    auto b = run_store();
    change_run_values(*b);
    const std::string file_a = written_by([&] { outdat(*a, TextField("r10a01")); }, "r10a01");
    const std::string file_b = written_by([&] { outdat(*b, TextField("r10a01")); }, "r10a01");
    ASSERT_NE(file_a, file_b);
    EXPECT_EQ(leading_sections(file_a), leading_sections(file_b));
    // The first heel does show there: the sail centre is heeled.
    b->rconst.heel(1) = 20.0f;
    const std::string file_c = written_by([&] { outdat(*b, TextField("r10a01")); }, "r10a01");
    EXPECT_NE(leading_sections(file_a), leading_sections(file_c));
}

TEST(CaseInputWriter, EveryFileComesOutAsAWriterThatKeepsNothingMakesIt) {
    const auto base = run_store();
    std::vector<std::unique_ptr<Store>> stores;
    auto next = [&](auto change) {
        stores.push_back(std::make_unique<Store>(stores.empty() ? *base : *stores.back()));
        change(*stores.back());
    };
    next([](Store&) {});
    next([](Store& s) { change_run_values(s); });           // kept sections written again
    next([](Store& s) { s.rconst.heel(1) = 20.0f; });        // the first heel
    next([](Store& s) { s.cconst.title = "other title"; });  // a text they read
    // Each text they read, the network names of components not written included.
    for (TextField CConst::*text : {&CConst::netdir, &CConst::nethl, &CConst::netkl, &CConst::netbl, &CConst::netwg,
                                    &CConst::netfr, &CConst::netrd, &CConst::netfs})
        next([text](Store& s) { s.cconst.*text = "other " + std::string((s.cconst.*text).trimmed()); });
    next([](Store& s) { s.lconst.lkeel = false; });          // a component
    next([](Store& s) { s.rconst.sref = -0.0f; });           // 0 and -0 differ in their fields
    next([](Store& s) { s.rconst.sref = 0.0f; });
    next([](Store& s) { s.iconst.ileak = 1; });              // a follow-up
    next([](Store& s) { s.foilopts.fracfr = 0.25f; });
    next([](Store& s) { s.surfopts.cnorm = 3.0f; });
    next([](Store& s) { s.rconst.xdatum = 1.5f; });          // past the condition arrays
    next([&](Store& s) { s = *base; });                      // back to the first

    ScratchDir kept_dir;
    CaseInputWriter writer;
    for (std::size_t k = 0; k < stores.size(); ++k) {
        SCOPED_TRACE("store " + std::to_string(k));
        const std::string run = "r" + std::to_string(k);
        {
            InDirectory in(kept_dir.path());
            writer.write(*stores[k], TextField(run));
        }
        const std::string fresh = written_by([&] { outdat(*stores[k], TextField(run)); }, run);
        EXPECT_EQ(read_file(kept_dir.path() / (run + ".dat")), fresh);
    }
}

}  // namespace
}  // namespace casegen::testing
