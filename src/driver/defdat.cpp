/*
 * Puts one run's settings into their final state: the two driver modes are clamped, two controls
 * are worked out from them, and then fixed values are stored section by section. Those stores are
 * unconditional, so whatever the fields held before is lost. The modes and ymwlt have to be in the
 * store before the call, which is why make_run_store calls this last.
 */
#include "driver/defdat.hpp"

namespace casegen {

void defdat(RunSettings& store) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    FoilOpts& f = store.foilopts;
    SurfOpts& s = store.surfopts;

    // The driver's modes, brought into range; two controls follow them.
    if (i.nside < 1) i.nside = 1;
    // Both ends are clamped before nside is used below: 0 becomes 1 and then gives nfilty 4, while
    // 5 becomes 2 and gives 18.
    if (i.nside > 2) i.nside = 2;
    if (i.ileak < 0) i.ileak = 0;
    if (i.ileak > 1) i.ileak = 1;
    i.nfilty = i.nside == 1 ? 4 : 18;
    // Tested on the constants after clamping, so a mode out of range cannot reach the test. A
    // follow-up run gets 0, any other run 1.
    i.ifloat = is_follow_up(i) ? 0 : 1;

    // GENERAL section.
    i.ixzfs = 1;
    i.ivisc = -1;
    i.intbt = 1;
    i.idryn = 0;
    i.iauto = -2;
    i.isavg = 1;
    i.isavt = 1;
    i.isavd = 1;
    i.iwlint = 1;
    i.itrint = 1;
    i.isavz = 0;
    i.isavn = 0;
    i.isavx = 0;
    i.isavv = 0;
    r.bref = 0.0f;
    r.xlboat = 0.0f;
    r.disp = 0.0f;
    f.jumpfr = 2;
    f.fracfr = 0.5f;
    f.jumpkl = 0;
    f.frackl = 0.5f;
    f.jumprd = 2;
    f.fracrd = 0.5f;
    f.ledgpts = false;
    f.ledgcps = false;
    f.ledgcpv = false;
    i.idm1 = 0;
    i.idm2 = 0;
    i.idm3 = 0;
    i.islv1 = 0;
    i.islv2 = 0;
    i.imeth1 = 6;
    i.icond1 = 0;
    i.iperm1 = 0;
    i.iblsz1 = 0;
    i.nblok1 = 0;
    i.itrmx1 = 0;
    r.resid1 = 0.0f;
    i.imeth2 = 6;
    i.icond2 = 0;
    i.iperm2 = 0;
    i.iblsz2 = 0;
    i.nblok2 = 0;
    i.itrmx2 = 0;
    r.resid2 = 0.0f;
    i.ivfshl = 1;
    i.ivhlfs = 1;
    i.ipfshl = 0;
    i.ipfswk = 0;
    i.iwkshd = 0;
    i.iwkjmp = 0;
    i.iwdiff = 1;
    i.iupvwl = 1;
    i.iradbc = 1;
    i.limup1 = 0;
    i.limup2 = 0;
    i.iupvbc = 0;
    i.ilagbc = 0;
    r.xautowl = 0.5f;
    i.iordst = 0;
    i.iordwl = 0;
    s.inrmzero = 2;
    s.inrmfrsq = 3;
    s.cnorm = 4.0f;
    s.iedgzero = 2;
    s.iedgfrsq = 3;
    s.cedge = 4.0f;
    s.lnotopp = true;
    i.nonlin = 1;
    i.ityyfs = 2;
    i.ityymx = 1;
    r.tolyfs = 0.005f;
    r.tolymx = 0.01f;
    r.omegay = 1.0f;
    r.ffilty = 0.5f;
    r.xlamfs = 2.0f;
    r.xlammx = 2.0f;
    i.itysnk = 1;
    i.itytrm = 0;
    i.icrew = 2;
    i.isail = 2;
    r.tolsnk = 0.0001f;
    r.toltrm = 0.005f;
    r.omegas = 1.0f;
    r.omegat = 1.0f;
    r.xlams = 1.0f;
    r.xlamt = 1.0f;
    r.xcsail = 0.0f;
    r.zcsail = 0.0f;

    // WEIGHTS section.
    i.imwldsp = 0;
    i.imwlxcg = 0;
    i.imwlycg = 2;
    i.imwlzcg = 0;
    i.iswldsp = 1;
    i.iswlxcg = 1;
    i.iswlycg = 1;
    i.iswlzcg = 1;
    // The third place takes ymwlt as it stands in the store. With ymwlt 2.5 the array becomes 0,
    // 0, 2.5, 0.
    r.mwlt = {0.0f, 0.0f, r.ymwlt, 0.0f};
    // Only zwght is reset in the three weights; the deck supplies their wght, xwght and ywght,
    // which must survive this call.
    r.crew.zwght = 0.0f;
    r.sail.zwght = 0.0f;
    r.ball.zwght = 0.0f;

    // NETWORK section: the same sizes for upright and set runs.
    i.imaxhl = 21;
    i.jmaxhl = 11;
    r.hlaux1 = 3.0f;
    r.hlaux2 = 1.0f;
    i.imaxkl = 11;
    i.jmaxkl = 11;
    r.klaux1 = 0.0f;
    r.klaux2 = 0.0f;
    r.klaux3 = 0.0f;
    i.ibulb1 = 15;
    i.ibulb2 = 13;
    i.ibulb3 = 15;
    i.ibulb4 = 7;
    i.ibulb5 = 7;
    i.imaxfr = 11;
    i.jmaxfr = 11;
    r.fraux1 = 0.5f;
    r.fraux2 = 1.5f;
    r.fraux3 = 0.0f;
    r.fraux4 = 0.0f;
    i.imaxrd = 11;
    i.jmaxrd = 11;
    r.rdaux1 = 0.5f;
    r.rdaux2 = 1.5f;
    r.rdaux3 = 0.0f;
    i.imaxwg = 11;
    i.jmaxwg = 11;
    i.imaxfs = 21;
    i.jmaxfs = 21;
}

}  // namespace casegen
