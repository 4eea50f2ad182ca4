// Per-run defaults: the range correction of nside and ileak with the values
// derived from them, every default constant, and the fields that belong to
// the deck and the driver staying as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/defdat.hpp"
#include "outdat/outdat.hpp"
#include "store/parameter_store.hpp"
#include "support/param_names.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The integer and real groups primed with one byte pattern each, the texts
// with a letter, so that any field defdat writes is seen to change and any
// other is seen to stay.
constexpr unsigned char int_byte = 0x11;   // 286331153 in every integer
constexpr unsigned char real_byte = 0x41;  // 12.0784311 in every real

std::unique_ptr<Store> primed_store(const LConst& flags) {
    auto s = std::make_unique<Store>();
    std::memset(static_cast<void*>(&s->iconst), int_byte, sizeof s->iconst);
    std::memset(static_cast<void*>(&s->rconst), real_byte, sizeof s->rconst);
    CConst& c = s->cconst;
    for (TextField* t : {&c.title, &c.netdir, &c.nethl, &c.netkl, &c.netbl, &c.netwg, &c.netfr, &c.netrd, &c.netfs})
        *t = "Q";
    s->lconst = flags;
    // Field by field, so that the padding stays as value-initialised.
    FoilOpts& f = s->foilopts;
    f.fracfr = f.frackl = f.fracrd = 9.0f;
    f.jumpfr = f.jumpkl = f.jumprd = 9;
    f.ledgpts = f.ledgcps = f.ledgcpv = true;
    SurfOpts& o = s->surfopts;
    o.cnorm = o.cedge = 9.0f;
    o.inrmzero = o.inrmfrsq = o.iedgzero = o.iedgfrsq = 9;
    o.lnotopp = false;
    return s;
}

std::int32_t int_pattern() {
    std::int32_t v;
    unsigned char b[sizeof v];
    std::memset(b, int_byte, sizeof b);
    std::memcpy(&v, b, sizeof v);
    return v;
}

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

constexpr std::uint32_t real_pattern = 0x41414141u;

struct ClampCase {
    std::int32_t nside_in, ileak_in;
    std::int32_t nside, nfilty, ileak, ifloat;
};

class DefdatClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(DefdatClamp, BringsNsideAndIleakIntoRangeAndDerivesFromThem) {
    const ClampCase& c = GetParam();
    auto s = std::make_unique<Store>();
    s->iconst.nside = c.nside_in;
    s->iconst.ileak = c.ileak_in;
    defdat(*s);
    EXPECT_EQ(s->iconst.nside, c.nside);
    EXPECT_EQ(s->iconst.nfilty, c.nfilty);
    EXPECT_EQ(s->iconst.ileak, c.ileak);
    EXPECT_EQ(s->iconst.ifloat, c.ifloat);
}

INSTANTIATE_TEST_SUITE_P(Table, DefdatClamp,
                         ::testing::Values(ClampCase{0, -1, 1, 4, 0, 1},      //
                                           ClampCase{-5, 0, 1, 4, 0, 1},      //
                                           ClampCase{INT32_MIN, INT32_MIN, 1, 4, 0, 1},
                                           ClampCase{1, 1, 1, 4, 1, 0},       //
                                           ClampCase{2, 5, 2, 18, 1, 0},      //
                                           ClampCase{3, 1, 2, 18, 1, 0},      //
                                           ClampCase{INT32_MAX, INT32_MAX, 2, 18, 1, 0}),
                         [](const auto& p) {
                             return "nside_" + value_name(p.param.nside_in) + "_ileak_" + value_name(p.param.ileak_in);
                         });

TEST(Defdat, MwltItemTakesYmwlt) {
    auto s = std::make_unique<Store>();
    s->rconst.ymwlt = 0.35f;
    s->rconst.mwlt = WeightItem{1.0f, 2.0f, 3.0f, 4.0f};
    defdat(*s);
    EXPECT_EQ(bits(s->rconst.mwlt.wght), bits(0.0f));
    EXPECT_EQ(bits(s->rconst.mwlt.xwght), bits(0.0f));
    EXPECT_EQ(bits(s->rconst.mwlt.ywght), bits(0.35f));
    EXPECT_EQ(bits(s->rconst.mwlt.zwght), bits(0.0f));
    EXPECT_EQ(bits(s->rconst.ymwlt), bits(0.35f));
}

// Deck and driver fields keep what they had, whatever the flags.
TEST(Defdat, LeavesDeckAndDriverFieldsAlone) {
    const LConst flag_sets[] = {{false, false, false, false, false, false, false},
                                {true, true, true, true, true, true, true},
                                {true, true, true, true, false, true, true}};
    for (const LConst& flags : flag_sets) {
        SCOPED_TRACE(::testing::Message() << "frud flag " << flags.lfrud << ", hull flag " << flags.lhull);
        auto s = primed_store(flags);
        defdat(*s);
        EXPECT_EQ(s->iconst.nside, 2);
        EXPECT_EQ(s->iconst.nfilty, 18);
        EXPECT_EQ(s->iconst.ileak, 1);
        EXPECT_EQ(s->iconst.ifloat, 0);

        const IConst& i = s->iconst;
        for (std::int32_t v : {i.isavf, i.icmphl, i.icmpkl, i.icmpbl, i.icmpwg, i.icmpfr, i.icmprd})
            EXPECT_EQ(v, int_pattern());
        const RConst& r = s->rconst;
        for (float v : {r.ymwlt, r.sref, r.cref, r.xfrnt, r.xback, r.zside, r.grav, r.dens, r.visc, r.xftab1,
                        r.yftab1, r.zftab1, r.xftab2, r.yftab2, r.zftab2, r.xktab1, r.yktab1, r.zktab1, r.xktab2,
                        r.yktab2, r.zktab2, r.xrtab1, r.yrtab1, r.zrtab1, r.xrtab2, r.yrtab2, r.zrtab2, r.ycsail0,
                        r.xdatum, r.ydatum, r.zdatum, r.crew.wght, r.crew.xwght, r.crew.ywght, r.sail.wght,
                        r.sail.xwght, r.sail.ywght, r.ball.wght, r.ball.xwght, r.ball.ywght})
            EXPECT_EQ(bits(v), real_pattern);
        EXPECT_EQ(bits(r.mwlt.ywght), real_pattern);  // taken from ymwlt
        const CConst& c = s->cconst;
        for (const TextField* t : {&c.title, &c.netdir, &c.nethl, &c.netkl, &c.netbl, &c.netwg, &c.netfr, &c.netrd,
                                   &c.netfs})
            EXPECT_EQ(*t, TextField("Q"));
        EXPECT_EQ(std::memcmp(&s->lconst, &flags, sizeof flags), 0);
    }
}

// The defaults are the same whatever the component flags: the store after
// defdat differs in nothing but the flags themselves.
TEST(Defdat, DefaultsDoNotDependOnTheComponentFlags) {
    const LConst all{true, true, true, true, true, true, true};
    const LConst flag_sets[] = {{false, false, false, false, false, false, false},
                                {true, true, true, true, false, true, true},
                                {false, true, false, false, true, false, false}};
    auto reference = primed_store(all);
    defdat(*reference);
    for (const LConst& flags : flag_sets) {
        auto s = primed_store(flags);
        defdat(*s);
        s->lconst = all;
        EXPECT_EQ(std::memcmp(&s->iconst, &reference->iconst, sizeof(IConst)), 0);
        EXPECT_EQ(std::memcmp(&s->rconst, &reference->rconst, sizeof(RConst)), 0);
        EXPECT_EQ(std::memcmp(&s->foilopts, &reference->foilopts, sizeof(FoilOpts)), 0);
        EXPECT_EQ(std::memcmp(&s->surfopts, &reference->surfopts, sizeof(SurfOpts)), 0);
    }
}

TEST(Defdat, SecondCallChangesNothing) {
    const LConst flags{true, true, true, true, false, true, true};
    auto once = primed_store(flags);
    auto twice = primed_store(flags);
    once->iconst.nside = twice->iconst.nside = 0;
    once->iconst.ileak = twice->iconst.ileak = -3;
    defdat(*once);
    defdat(*twice);
    defdat(*twice);
    EXPECT_EQ(std::memcmp(&once->iconst, &twice->iconst, sizeof(IConst)), 0);
    EXPECT_EQ(std::memcmp(&once->rconst, &twice->rconst, sizeof(RConst)), 0);
    EXPECT_EQ(std::memcmp(&once->cconst, &twice->cconst, sizeof(CConst)), 0);
    EXPECT_EQ(std::memcmp(&once->lconst, &twice->lconst, sizeof(LConst)), 0);
    EXPECT_EQ(std::memcmp(&once->foilopts, &twice->foilopts, sizeof(FoilOpts)), 0);
    EXPECT_EQ(std::memcmp(&once->surfopts, &twice->surfopts, sizeof(SurfOpts)), 0);
    EXPECT_EQ(twice->iconst.nside, 1);
    EXPECT_EQ(twice->iconst.ileak, 0);
}


// ---------------------------------------------------------------------------
// Every default as the case input file shows it. The store is zeroed, or
// primed with other values in every field, defdat runs and outdat writes the
// file; each default is then read at its columns of the record below its
// column header (or of its component record), rendered by that record's
// template by hand. All components are present, isavf is no datum case.

struct Rendered {
    const char* field;
    std::string_view section;  // the section title
    std::string_view anchor;   // the first record of the section starting so
    std::size_t below;         // the value record: this many records after the anchor
    std::size_t column;        // first column, from 1
    std::string text;          // what the columns hold
    bool ends = false;         // the record ends after the text
};

constexpr std::string_view general = "GENERAL   INPUT DATA FOR NONLINEAR VELKOR";
constexpr std::string_view weights = "WEIGHTS   INPUT DATA";
constexpr std::string_view network = "NETWORK   INPUT DATA FOR NONLINEAR VELKOR";
constexpr std::string_view iteration = "ITERATION INPUT DATA FOR NONLINEAR VELKOR";

// The first column of field k (from 1) in a record of fields `width` wide.
constexpr std::size_t at(std::size_t k, std::size_t width = 10) { return (k - 1) * width + 1; }

Rendered under(const char* field, std::string_view header, std::size_t k, std::string text) {
    return {field, general, header, 1, at(k), std::move(text)};
}

const std::string i0 = "         0", i1 = "         1", i2 = "         2", i3 = "         3", i6 = "         6";

const std::vector<Rendered> rendered_defaults = {
    under("ixzfs", "     nside", 2, i1),
    under("ivisc", "     nside", 4, "        -1"),
    under("intbt", "     nside", 5, i1),
    under("idryn", "     nside", 6, i0),
    under("iauto", "     nside", 7, "        -2"),
    under("isavg", "     isavg", 1, i1),
    under("isavt", "     isavg", 3, i1),
    under("isavd", "     isavg", 4, i1),
    under("iwlint", "     isavg", 5, i1),
    under("itrint", "     isavg", 6, i1),
    under("isavz", "     isavz", 1, i0),
    under("isavn", "     isavz", 2, i0),
    under("isavx", "     isavz", 3, i0),
    under("isavv", "     isavz", 4, i0),
    under("bref", "       xcg", 6, "    0.0000"),
    under("xlboat", "       xcg", 7, "    0.0000"),
    under("disp", "     xfrnt", 7, "       0.0"),
    under("jumpfr", "    jumpfr", 1, i2),
    under("fracfr", "    jumpfr", 2, "   0.50000"),
    under("jumpkl", "    jumpfr", 3, i0),
    under("frackl", "    jumpfr", 4, "   0.50000"),
    under("jumprd", "    jumpfr", 5, i2),
    under("fracrd", "    jumpfr", 6, "   0.50000"),
    under("iedgpts (ledgpts false)", "   iedgpts", 1, i0),
    under("iedgcps (ledgcps false)", "   iedgpts", 2, i0),
    under("iedgcpv (ledgcpv false)", "   iedgpts", 3, i0),
    under("idm1", "      idm1", 1, i0),
    under("idm2", "      idm1", 2, i0),
    under("idm3", "      idm1", 3, i0),
    under("islv1", "      idm1", 4, i0),
    under("islv2", "      idm1", 5, i0),
    under("imeth1", "    imeth1", 1, i6),
    under("icond1", "    imeth1", 2, i0),
    under("iperm1", "    imeth1", 3, i0),
    under("iblsz1", "    imeth1", 4, i0),
    under("nblok1", "    imeth1", 5, i0),
    under("itrmx1", "    imeth1", 6, i0),
    under("resid1", "    imeth1", 7, " 0.000E+00"),
    under("imeth2", "    imeth2", 1, i6),
    under("icond2", "    imeth2", 2, i0),
    under("iperm2", "    imeth2", 3, i0),
    under("iblsz2", "    imeth2", 4, i0),
    under("nblok2", "    imeth2", 5, i0),
    under("itrmx2", "    imeth2", 6, i0),
    under("resid2", "    imeth2", 7, " 0.000E+00"),
    under("ivfshl", "    ivfshl", 1, i1),
    under("ivhlfs", "    ivfshl", 2, i1),
    under("ipfshl", "    ivfshl", 3, i0),
    under("ipfswk", "    ivfshl", 4, i0),
    under("iwkshd", "    ivfshl", 5, i0),
    under("iwkjmp", "    ivfshl", 6, i0),
    under("iwdiff", "    iwdiff", 1, i1),
    under("iupvwl", "    iwdiff", 2, i1),
    under("iradbc", "    iwdiff", 3, i1),
    under("limup1", "    iwdiff", 4, i0),
    under("limup2", "    iwdiff", 5, i0),
    under("iupvbc", "    iupvbc", 1, i0),
    under("ilagbc", "    iupvbc", 2, i0),
    under("xautowl", "    iupvbc", 3, "   0.50000"),
    under("iordst", "    iupvbc", 4, i0),
    under("iordwl", "    iupvbc", 5, i0),
    under("inrmzero", "  inrmzero", 1, i2),
    under("inrmfrsq", "  inrmzero", 2, i3),
    under("cnorm", "  inrmzero", 3, " 4.0000E+0"),
    under("iedgzero", "  inrmzero", 4, i2),
    under("iedgfrsq", "  inrmzero", 5, i3),
    under("cedge", "  inrmzero", 6, " 4.0000E+0"),
    under("inotopp (lnotopp true)", "  inrmzero", 7, i1),
    under("nonlin", "    nonlin", 1, i1),
    under("ityyfs", "    nonlin", 2, i2),
    under("ityymx", "    nonlin", 3, i1),
    under("tolyfs", "    tolyfs", 1, "  0.005000"),
    under("tolymx", "    tolyfs", 2, "  0.010000"),
    under("omegay", "    tolyfs", 3, "     1.000"),
    under("ffilty", "    tolyfs", 4, "       0.5"),
    under("xlamfs", "    tolyfs", 5, "      2.00"),
    under("xlammx", "    tolyfs", 6, "      2.00"),
    under("itysnk", "    ifloat", 2, i1),
    under("itytrm", "    ifloat", 3, i0),
    under("icrew", "    ifloat", 4, i2),
    under("isail", "    ifloat", 5, i2),
    under("tolsnk", "    tolsnk", 1, "  0.000100"),
    under("toltrm", "    tolsnk", 2, "  0.005000"),
    under("omegas", "    tolsnk", 3, "     1.000"),
    under("omegat", "    tolsnk", 4, "     1.000"),
    under("xlams", "    tolsnk", 5, "      1.00"),
    under("xlamt", "    tolsnk", 6, "      1.00"),
    under("xcsail", "    xcsail", 1, "    0.0000"),
    under("zcsail", "    xcsail", 3, "    0.0000"),
    // WEIGHTS: the flags in fields of 8, then the weight items.
    {"imwldsp", weights, " imwldsp", 1, at(1, 8), "       0"},
    {"imwlxcg", weights, " imwldsp", 1, at(2, 8), "       0"},
    {"imwlycg", weights, " imwldsp", 1, at(3, 8), "       2"},
    {"imwlzcg", weights, " imwldsp", 1, at(4, 8), "       0"},
    {"iswldsp", weights, " imwldsp", 1, at(5, 8), "       1"},
    {"iswlxcg", weights, " imwldsp", 1, at(6, 8), "       1"},
    {"iswlycg", weights, " imwldsp", 1, at(7, 8), "       1"},
    {"iswlzcg", weights, " imwldsp", 1, at(8, 8), "       1"},
    {"icrew (weights)", weights, " imwldsp", 1, at(9, 8), "       2", true},
    {"mwlt wght", weights, "mwlt", 0, at(2), "       0.0"},
    {"mwlt xwght", weights, "mwlt", 0, at(3), "    0.0000"},
    {"mwlt zwght", weights, "mwlt", 0, at(5), "    0.0000", true},
    {"crew zwght", weights, "crew", 0, at(5), "    0.0000"},
    {"sail zwght", weights, "sail", 0, at(5), "    0.0000", true},
    {"ball zwght", weights, "ball", 0, at(5), "    0.0000", true},
    // NETWORK: from column 11 on, the sizes in fields of 5 and the reals in
    // fields of 10; the keel's zeros and the frud's and rudr's later zeros
    // are left out, and the hull's last four reals are the writer's own.
    {"imaxhl jmaxhl hlaux1 hlaux2", network, "hull ", 0, 11, "   21   11   3.00000   1.00000"},
    {"imaxkl jmaxkl (klaux1-3 0.0)", network, "keel ", 0, 11, "   11   11", true},
    {"ibulb1-5", network, "bulb ", 0, 11, "   15   13   15    7    7", true},
    {"imaxfr jmaxfr fraux1 fraux2 (fraux3-4 0.0)", network, "frud ", 0, 11, "   11   11   0.50000   1.50000", true},
    {"imaxrd jmaxrd rdaux1 rdaux2 (rdaux3 0.0)", network, "rudr ", 0, 11, "   11   11   0.50000   1.50000", true},
    {"imaxwg jmaxwg", network, "wing ", 0, 11, "   11   11", true},
    {"imaxfs jmaxfs", network, "surf ", 0, 11, "   21   21", true},
    // ITERATION: the three tolerances in every stage (the first shown).
    {"tolyfs (stage)", iteration, "iterates", 1, 17, "  0.005000"},
    {"tolsnk (stage)", iteration, "iterates", 1, 37, "  0.000100"},
    {"toltrm (stage)", iteration, "iterates", 1, 57, "  0.005000"},
};

// The records of `section` from its title on.
Lines section_records(const Lines& file, std::string_view section) {
    auto title = std::find(file.begin(), file.end(), section);
    return Lines(title, file.end());
}

// What `row` reads in the file, or why it cannot.
std::string read_at(const Lines& file, const Rendered& row) {
    const Lines records = section_records(file, row.section);
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (records[k].rfind(row.anchor, 0) != 0) continue;
        if (k + row.below >= records.size()) return "<no record below the anchor>";
        const std::string& record = records[k + row.below];
        if (record.size() < row.column - 1) return "<record too short>";
        const std::string text = record.substr(row.column - 1, row.ends ? std::string::npos : row.text.size());
        return text;
    }
    return "<no anchor>";
}

struct ModesCase {
    const char* label;
    bool primed;  // else zeroed
    std::int32_t nside_in, ileak_in;
    // As written: nside and ileak under their names, nfilty and ifloat under theirs.
    std::string nside, ileak, nfilty, ifloat;
    std::string mwlt_ywght;  // ymwlt as the mwlt item carries it

    friend void PrintTo(const ModesCase& c, std::ostream* os) { *os << c.label; }
};

class RenderedDefaults : public ::testing::TestWithParam<ModesCase> {};

TEST_P(RenderedDefaults, EveryDefaultAtItsColumns) {
    const ModesCase& c = GetParam();
    const LConst all{true, true, true, true, true, true, true};
    std::unique_ptr<Store> s;
    if (c.primed) {
        s = primed_store(all);
    } else {
        s = std::make_unique<Store>();
        s->lconst = all;
    }
    s->iconst.nside = c.nside_in;
    s->iconst.ileak = c.ileak_in;
    defdat(*s);
    const Lines file = split_lines(CaseInputWriter().text(*s));

    std::vector<Rendered> rows = rendered_defaults;
    rows.push_back(under("nside", "     nside", 1, c.nside));
    rows.push_back(under("ileak", "     nside", 3, c.ileak));
    rows.push_back(under("nfilty", "    nonlin", 4, c.nfilty));
    rows.push_back(under("ifloat", "    ifloat", 1, c.ifloat));
    rows.push_back({"mwlt ywght (ymwlt)", weights, "mwlt", 0, at(4), c.mwlt_ywght});
    for (const Rendered& row : rows) EXPECT_EQ(read_at(file, row), row.text) << row.field;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderedDefaults,
    ::testing::Values(ModesCase{"ZeroedStore", false, 2, 0, "         2", "         0", "        18", "         1",
                                "    0.0000"},
                      // 0x41414141 is 12.0784311 in every primed real.
                      ModesCase{"PrimedStoreModesBelowRange", true, 0, -1, "         1", "         0", "         4",
                                "         1", "   12.0784"},
                      ModesCase{"PrimedStoreModesAboveRange", true, 3, 5, "         2", "         1", "        18",
                                "         0", "   12.0784"}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace casegen::testing
