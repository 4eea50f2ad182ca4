// The parameter store: every value that reaches a run's files. Its settings,
// in six groups, are what every section of a case input file but the last
// reads: the deck's values, the run's modes and components and the per-run
// defaults. Its conditions are what the run itself lists: the conditions
// with their names and the dataset and restart directories. The deck fills
// its fields once, each run's store takes them with the run's own, the
// per-run defaults overwrite theirs, and the file writers only read it. It
// starts zeroed (reals 0.0, logicals false, texts blank).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/text_field.hpp"

namespace casegen {

inline constexpr std::int32_t max_conditions = 100;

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
    std::int32_t icmphl, icmpkl, icmpbl, icmpwg, icmpfr, icmprd;

    bool operator==(const IConst&) const = default;
};

struct WeightItem {
    float wght, xwght, ywght, zwght;

    bool operator==(const WeightItem&) const = default;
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
    float xdatum, ydatum, zdatum;
    WeightItem mwlt, spare, crew, sail, ball;
    float hlaux1, hlaux2;
    float fraux3, klaux3, rdaux3, fraux4;
    float fraux1, fraux2, klaux1, klaux2, rdaux1, rdaux2;

    bool operator==(const RConst&) const = default;
};

struct CConst {
    TextField title;   // case title
    TextField netdir;  // network database directory
    // Network file names of hull, keel, bulb, wing, frud, rudr, surf.
    TextField nethl, netkl, netbl, netwg, netfr, netrd, netfs;

    bool operator==(const CConst&) const = default;
};

// Component-present flags, in the order hull, keel, bulb, wing, frud, rudr, surf.
struct LConst {
    bool lhull, lkeel, lbulb, lwing, lfrud, lrudr, lsurf;

    bool operator==(const LConst&) const = default;
};

struct FoilOpts {
    float fracfr, frackl, fracrd;
    std::int32_t jumpfr, jumpkl, jumprd;
    bool ledgpts, ledgcps, ledgcpv;

    bool operator==(const FoilOpts&) const = default;
};

struct SurfOpts {
    float cnorm, cedge;
    std::int32_t inrmzero, inrmfrsq, iedgzero, iedgfrsq;
    bool lnotopp;

    bool operator==(const SurfOpts&) const = default;
};

// Every value the sections before the iteration schedule read.
struct RunSettings {
    IConst iconst{};
    RConst rconst{};
    CConst cconst{};
    LConst lconst{};
    FoilOpts foilopts{};
    SurfOpts surfopts{};

    // Equal settings write equal sections: the fields show 0 and -0 alike,
    // and a NaN, equal to nothing, is only written again.
    bool operator==(const RunSettings&) const = default;
};

// One condition of a run: speed (metres per second), heel, yaw, dkeel,
// drudr, sink, trim, and its result name, of which its text field holds the
// first 255 characters.
struct StoredCondition {
    float speed = 0.0f, heel = 0.0f, yaw = 0.0f, dkeel = 0.0f, drudr = 0.0f, sink = 0.0f, trim = 0.0f;
    std::string name;
};

// What a run lists of its own: its conditions, at most 100 (nrcond of
// them), and its directories.
struct RunConditions {
    std::vector<StoredCondition> conditions;
    TextField datdir;  // dataset directory of the run
    TextField rstdir;  // restart directory

    std::int32_t nrcond() const { return static_cast<std::int32_t>(conditions.size()); }
};

struct Store : RunSettings {
    RunConditions run;
};

// Logicals reach the files as 1 for true and 0 for false.
inline std::int32_t as_integer(bool flag) { return flag ? 1 : 0; }

// isavf 2, 4, 102 and 104 bring a datum point, in the deck and in the case
// input file alike.
bool is_datum_case(std::int32_t isavf);

// A follow-up run (ileak 1) continues from a base run's result: it names no
// component integers and restarts from no directory.
inline bool is_follow_up(const IConst& i) { return i.ileak == 1; }

}  // namespace casegen
