// The parameter store: every value that reaches a run's files, in six groups.
// The deck fills its fields once, the driver stores each run's conditions and
// modes, the per-run defaults overwrite theirs, and the file writers only
// read it. It starts zeroed (reals 0.0, logicals false, texts blank).
#pragma once

#include <array>
#include <cstdint>

#include "record/text_field.hpp"

namespace casegen {

inline constexpr std::int32_t max_conditions = 100;

// A per-condition array addressed by condition number 1..100.
template <typename T>
class ConditionArray {
public:
    T& operator()(std::int32_t j) { return items_[static_cast<std::size_t>(j - 1)]; }
    const T& operator()(std::int32_t j) const { return items_[static_cast<std::size_t>(j - 1)]; }

private:
    std::array<T, max_conditions> items_{};
};

struct IConst {
    std::int32_t nside, ixzfs, ileak, ivisc, intbt, idryn, iauto;
    std::int32_t isavg, isavf, isavt, isavd, isavz, isavn, isavx, isavv;
    std::int32_t iwlint, itrint;
    std::int32_t idm1, idm2, idm3, islv1, islv2;
    std::int32_t imeth1, icond1, iperm1, iblsz1, nblok1, itrmx1;
    std::int32_t imeth2, icond2, iperm2, iblsz2, nblok2, itrmx2;
    std::int32_t ivfshl, ivhlfs, ipfshl, ipfswk, iwkshd, iwkjmp;
    std::int32_t iwdiff, iupvwl, iradbc, limup1, limup2;
    std::int32_t iupvbc, ilagbc, iordst, iordwl;
    std::int32_t nonlin, ityyfs, ityymx, nfilty;
    std::int32_t ifloat;
    std::int32_t itysnk, itytrm;
    std::int32_t icrew, isail;
    std::int32_t imwldsp, imwlxcg, imwlycg, imwlzcg, iswldsp, iswlxcg, iswlycg, iswlzcg;
    std::int32_t imaxhl, jmaxhl, imaxkl, jmaxkl, imaxfr, jmaxfr, imaxrd, jmaxrd;
    std::int32_t imaxwg, jmaxwg, imaxfs, jmaxfs;
    std::int32_t ibulb1, ibulb2, ibulb3, ibulb4, ibulb5;
    std::int32_t nrcond;
    std::int32_t icmphl, icmpkl, icmpbl, icmpwg, icmpfr, icmprd;
};

struct WeightItem {
    float wght, xwght, ywght, zwght;
};

struct RConst {
    float ymwlt;
    float sref, cref, bref, xlboat;
    float xfrnt, xback, zside;
    float grav, dens, visc;
    float disp;
    float xftab1, yftab1, zftab1, xftab2, yftab2, zftab2;
    float xktab1, yktab1, zktab1, xktab2, yktab2, zktab2;
    float xrtab1, yrtab1, zrtab1, xrtab2, yrtab2, zrtab2;
    float resid1, resid2;
    float xautowl;
    float tolyfs, tolymx, omegay, ffilty, xlamfs, xlammx;
    float tolsnk, toltrm, omegas, omegat, xlams, xlamt;
    float xcsail, ycsail0, zcsail;
    ConditionArray<float> speed, heel, yaw, dkeel, drudr, sink, trim;
    float xdatum, ydatum, zdatum;
    WeightItem mwlt, spare, crew, sail, ball;
    float hlaux1, hlaux2;
    float fraux3, klaux3, rdaux3, fraux4;
    float fraux1, fraux2, klaux1, klaux2, rdaux1, rdaux2;
};

struct CConst {
    TextField title;   // case title
    TextField netdir;  // network database directory
    TextField datdir;  // dataset directory of the current run
    // Network file names of hull, keel, bulb, wing, frud, rudr, surf.
    TextField nethl, netkl, netbl, netwg, netfr, netrd, netfs;
    TextField rstdir;  // restart directory
    ConditionArray<TextField> cndnam;  // condition (result) names
};

// Component-present flags, in the order hull, keel, bulb, wing, frud, rudr, surf.
struct LConst {
    bool lhull, lkeel, lbulb, lwing, lfrud, lrudr, lsurf;
};

struct FoilOpts {
    float fracfr, frackl, fracrd;
    std::int32_t jumpfr, jumpkl, jumprd;
    bool ledgpts, ledgcps, ledgcpv;
};

struct SurfOpts {
    float cnorm, cedge;
    std::int32_t inrmzero, inrmfrsq, iedgzero, iedgfrsq;
    bool lnotopp;
};

struct Store {
    IConst iconst{};
    RConst rconst{};
    CConst cconst{};
    LConst lconst{};
    FoilOpts foilopts{};
    SurfOpts surfopts{};
};

// The conditions of the current run that the files list: nrcond, within the
// store's 100 slots.
inline std::int32_t listed_conditions(const Store& store) {
    return store.iconst.nrcond < max_conditions ? store.iconst.nrcond : max_conditions;
}

// Logicals reach the files as 1 for true and 0 for false.
inline std::int32_t as_integer(bool flag) { return flag ? 1 : 0; }

// isavf 2, 4, 102 and 104 bring a datum point, in the deck and in the case
// input file alike.
bool is_datum_case(std::int32_t isavf);

// A follow-up run (ileak 1) continues from a base run's result: it names no
// component integers and restarts from no directory.
inline bool is_follow_up(const IConst& i) { return i.ileak == 1; }

}  // namespace casegen
