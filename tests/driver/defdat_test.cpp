// Per-run defaults: the range correction of nside and ileak with the values
// derived from them, every default constant, and the fields that belong to
// the deck and the driver staying as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "driver/defdat.hpp"
#include "store/parameter_store.hpp"
#include "support/param_names.hpp"

namespace casegen::testing {
namespace {

// Every default of a run except the two derived from nside and ileak.
void expect_defaults(const Store& s) {
    const IConst& i = s.iconst;
    const RConst& r = s.rconst;
    const FoilOpts& f = s.foilopts;
    const SurfOpts& o = s.surfopts;
    // GENERAL section
    EXPECT_EQ(i.ixzfs, 1);
    EXPECT_EQ(i.ivisc, -1);
    EXPECT_EQ(i.intbt, 1);
    EXPECT_EQ(i.idryn, 0);
    EXPECT_EQ(i.iauto, -2);
    EXPECT_EQ(i.isavg, 1);
    EXPECT_EQ(i.isavt, 1);
    EXPECT_EQ(i.isavd, 1);
    EXPECT_EQ(i.iwlint, 1);
    EXPECT_EQ(i.itrint, 1);
    EXPECT_EQ(i.isavz, 0);
    EXPECT_EQ(i.isavn, 0);
    EXPECT_EQ(i.isavx, 0);
    EXPECT_EQ(i.isavv, 0);
    EXPECT_EQ(r.bref, 0.0f);
    EXPECT_EQ(r.xlboat, 0.0f);
    EXPECT_EQ(r.disp, 0.0f);
    EXPECT_EQ(f.jumpfr, 2);
    EXPECT_EQ(f.fracfr, 0.5f);
    EXPECT_EQ(f.jumpkl, 0);
    EXPECT_EQ(f.frackl, 0.5f);
    EXPECT_EQ(f.jumprd, 2);
    EXPECT_EQ(f.fracrd, 0.5f);
    EXPECT_FALSE(f.ledgpts);
    EXPECT_FALSE(f.ledgcps);
    EXPECT_FALSE(f.ledgcpv);
    EXPECT_EQ(i.idm1, 0);
    EXPECT_EQ(i.idm2, 0);
    EXPECT_EQ(i.idm3, 0);
    EXPECT_EQ(i.islv1, 0);
    EXPECT_EQ(i.islv2, 0);
    EXPECT_EQ(i.imeth1, 6);
    EXPECT_EQ(i.icond1, 0);
    EXPECT_EQ(i.iperm1, 0);
    EXPECT_EQ(i.iblsz1, 0);
    EXPECT_EQ(i.nblok1, 0);
    EXPECT_EQ(i.itrmx1, 0);
    EXPECT_EQ(r.resid1, 0.0f);
    EXPECT_EQ(i.imeth2, 6);
    EXPECT_EQ(i.icond2, 0);
    EXPECT_EQ(i.iperm2, 0);
    EXPECT_EQ(i.iblsz2, 0);
    EXPECT_EQ(i.nblok2, 0);
    EXPECT_EQ(i.itrmx2, 0);
    EXPECT_EQ(r.resid2, 0.0f);
    EXPECT_EQ(i.ivfshl, 1);
    EXPECT_EQ(i.ivhlfs, 1);
    EXPECT_EQ(i.ipfshl, 0);
    EXPECT_EQ(i.ipfswk, 0);
    EXPECT_EQ(i.iwkshd, 0);
    EXPECT_EQ(i.iwkjmp, 0);
    EXPECT_EQ(i.iwdiff, 1);
    EXPECT_EQ(i.iupvwl, 1);
    EXPECT_EQ(i.iradbc, 1);
    EXPECT_EQ(i.limup1, 0);
    EXPECT_EQ(i.limup2, 0);
    EXPECT_EQ(i.iupvbc, 0);
    EXPECT_EQ(i.ilagbc, 0);
    EXPECT_EQ(r.xautowl, 0.5f);
    EXPECT_EQ(i.iordst, 0);
    EXPECT_EQ(i.iordwl, 0);
    EXPECT_EQ(o.inrmzero, 2);
    EXPECT_EQ(o.inrmfrsq, 3);
    EXPECT_EQ(o.cnorm, 4.0f);
    EXPECT_EQ(o.iedgzero, 2);
    EXPECT_EQ(o.iedgfrsq, 3);
    EXPECT_EQ(o.cedge, 4.0f);
    EXPECT_TRUE(o.lnotopp);
    EXPECT_EQ(i.nonlin, 1);
    EXPECT_EQ(i.ityyfs, 2);
    EXPECT_EQ(i.ityymx, 1);
    EXPECT_EQ(r.tolyfs, 0.005f);
    EXPECT_EQ(r.tolymx, 0.01f);
    EXPECT_EQ(r.omegay, 1.0f);
    EXPECT_EQ(r.ffilty, 0.5f);
    EXPECT_EQ(r.xlamfs, 2.0f);
    EXPECT_EQ(r.xlammx, 2.0f);
    EXPECT_EQ(i.itysnk, 1);
    EXPECT_EQ(i.itytrm, 0);
    EXPECT_EQ(i.icrew, 2);
    EXPECT_EQ(i.isail, 2);
    EXPECT_EQ(r.tolsnk, 0.0001f);
    EXPECT_EQ(r.toltrm, 0.005f);
    EXPECT_EQ(r.omegas, 1.0f);
    EXPECT_EQ(r.omegat, 1.0f);
    EXPECT_EQ(r.xlams, 1.0f);
    EXPECT_EQ(r.xlamt, 1.0f);
    EXPECT_EQ(r.xcsail, 0.0f);
    EXPECT_EQ(r.zcsail, 0.0f);
    // WEIGHTS section
    EXPECT_EQ(i.imwldsp, 0);
    EXPECT_EQ(i.imwlxcg, 0);
    EXPECT_EQ(i.imwlycg, 2);
    EXPECT_EQ(i.imwlzcg, 0);
    EXPECT_EQ(i.iswldsp, 1);
    EXPECT_EQ(i.iswlxcg, 1);
    EXPECT_EQ(i.iswlycg, 1);
    EXPECT_EQ(i.iswlzcg, 1);
    EXPECT_EQ(r.mwlt.wght, 0.0f);
    EXPECT_EQ(r.mwlt.xwght, 0.0f);
    EXPECT_EQ(r.mwlt.ywght, r.ymwlt);
    EXPECT_EQ(r.mwlt.zwght, 0.0f);
    EXPECT_EQ(r.crew.zwght, 0.0f);
    EXPECT_EQ(r.sail.zwght, 0.0f);
    EXPECT_EQ(r.ball.zwght, 0.0f);
    // NETWORK section
    EXPECT_EQ(i.imaxhl, 21);
    EXPECT_EQ(i.jmaxhl, 11);
    EXPECT_EQ(r.hlaux1, 3.0f);
    EXPECT_EQ(r.hlaux2, 1.0f);
    EXPECT_EQ(i.imaxkl, 11);
    EXPECT_EQ(i.jmaxkl, 11);
    EXPECT_EQ(r.klaux1, 0.0f);
    EXPECT_EQ(r.klaux2, 0.0f);
    EXPECT_EQ(r.klaux3, 0.0f);
    EXPECT_EQ(i.ibulb1, 15);
    EXPECT_EQ(i.ibulb2, 13);
    EXPECT_EQ(i.ibulb3, 15);
    EXPECT_EQ(i.ibulb4, 7);
    EXPECT_EQ(i.ibulb5, 7);
    EXPECT_EQ(i.imaxfr, 11);
    EXPECT_EQ(i.jmaxfr, 11);
    EXPECT_EQ(r.fraux1, 0.5f);
    EXPECT_EQ(r.fraux2, 1.5f);
    EXPECT_EQ(r.fraux3, 0.0f);
    EXPECT_EQ(r.fraux4, 0.0f);
    EXPECT_EQ(i.imaxrd, 11);
    EXPECT_EQ(i.jmaxrd, 11);
    EXPECT_EQ(r.rdaux1, 0.5f);
    EXPECT_EQ(r.rdaux2, 1.5f);
    EXPECT_EQ(r.rdaux3, 0.0f);
    EXPECT_EQ(i.imaxwg, 11);
    EXPECT_EQ(i.jmaxwg, 11);
    EXPECT_EQ(i.imaxfs, 21);
    EXPECT_EQ(i.jmaxfs, 21);
}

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
    for (TextField* t : {&c.title, &c.netdir, &c.datdir, &c.nethl, &c.netkl, &c.netbl, &c.netwg, &c.netfr, &c.netrd,
                         &c.netfs, &c.rstdir})
        *t = "Q";
    for (std::int32_t j = 1; j <= max_conditions; ++j) c.cndnam(j) = "Q";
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

TEST(Defdat, SetsEveryDefaultOnAZeroedStore) {
    auto s = std::make_unique<Store>();
    s->iconst.nside = 2;
    defdat(*s);
    expect_defaults(*s);
    EXPECT_EQ(s->iconst.nfilty, 18);
    EXPECT_EQ(s->iconst.ifloat, 1);
}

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

// Whatever earlier steps left in the defaults is overwritten, whatever the
// flags, the condition count and the conditions hold; deck and driver fields
// keep what they had.
TEST(Defdat, RestoresChangedDefaultsAndLeavesDeckAndDriverFieldsAlone) {
    const LConst flag_sets[] = {{false, false, false, false, false, false, false},
                                {true, true, true, true, true, true, true},
                                {true, true, true, true, false, true, true}};
    for (const LConst& flags : flag_sets) {
        SCOPED_TRACE(::testing::Message() << "frud flag " << flags.lfrud << ", hull flag " << flags.lhull);
        auto s = primed_store(flags);
        defdat(*s);
        expect_defaults(*s);
        EXPECT_EQ(s->iconst.nside, 2);
        EXPECT_EQ(s->iconst.nfilty, 18);
        EXPECT_EQ(s->iconst.ileak, 1);
        EXPECT_EQ(s->iconst.ifloat, 0);

        const IConst& i = s->iconst;
        for (std::int32_t v : {i.isavf, i.nrcond, i.icmphl, i.icmpkl, i.icmpbl, i.icmpwg, i.icmpfr, i.icmprd})
            EXPECT_EQ(v, int_pattern());
        const RConst& r = s->rconst;
        for (float v : {r.ymwlt, r.sref, r.cref, r.xfrnt, r.xback, r.zside, r.grav, r.dens, r.visc, r.xftab1,
                        r.yftab1, r.zftab1, r.xftab2, r.yftab2, r.zftab2, r.xktab1, r.yktab1, r.zktab1, r.xktab2,
                        r.yktab2, r.zktab2, r.xrtab1, r.yrtab1, r.zrtab1, r.xrtab2, r.yrtab2, r.zrtab2, r.ycsail0,
                        r.xdatum, r.ydatum, r.zdatum, r.crew.wght, r.crew.xwght, r.crew.ywght, r.sail.wght,
                        r.sail.xwght, r.sail.ywght, r.ball.wght, r.ball.xwght, r.ball.ywght})
            EXPECT_EQ(bits(v), real_pattern);
        EXPECT_EQ(bits(r.mwlt.ywght), real_pattern);  // taken from ymwlt
        for (std::int32_t j = 1; j <= max_conditions; ++j) {
            for (float v : {r.speed(j), r.heel(j), r.yaw(j), r.dkeel(j), r.drudr(j), r.sink(j), r.trim(j)})
                EXPECT_EQ(bits(v), real_pattern) << "condition " << j;
            EXPECT_EQ(s->cconst.cndnam(j), TextField("Q")) << "condition " << j;
        }
        const CConst& c = s->cconst;
        for (const TextField* t : {&c.title, &c.netdir, &c.datdir, &c.nethl, &c.netkl, &c.netbl, &c.netwg,
                                   &c.netfr, &c.netrd, &c.netfs, &c.rstdir})
            EXPECT_EQ(*t, TextField("Q"));
        EXPECT_EQ(std::memcmp(&s->lconst, &flags, sizeof flags), 0);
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

}  // namespace
}  // namespace casegen::testing
