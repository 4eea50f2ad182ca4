/*
 * Ties each DeckValue to two things: the wording that names it in text, and the place in the Store
 * where its value lives. The two switches are independent of each other but cover the same values,
 * so a new DeckValue needs a case in both. Neither has a default label, which lets a compiler that
 * checks switches over enumerations point out a forgotten case; at run time such a value falls
 * through to the return at the end.
 */
#include "store/deck_values.hpp"

namespace casegen {

// Gives names for people to read, not keys: several values share one name, so a name cannot be
// turned back into its DeckValue. The views refer to string literals and stay valid for the whole
// run of the program.
std::string_view field_name(DeckValue value) {
    switch (value) {
    case DeckValue::title: return "case title";
    case DeckValue::isavf: return "isavf";
    case DeckValue::xdatum: return "xdatum";
    case DeckValue::ydatum: return "ydatum";
    case DeckValue::zdatum: return "zdatum";
    case DeckValue::sref: return "sref";
    case DeckValue::cref: return "cref";
    case DeckValue::xfrnt: return "xfrnt";
    case DeckValue::xback: return "xback";
    case DeckValue::zside: return "zside";
    case DeckValue::grav: return "grav";
    case DeckValue::dens: return "dens";
    case DeckValue::visc: return "visc";
    case DeckValue::xftab1: return "xftab1";
    case DeckValue::yftab1: return "yftab1";
    case DeckValue::xftab2: return "xftab2";
    case DeckValue::yftab2: return "yftab2";
    case DeckValue::xktab1: return "xktab1";
    case DeckValue::yktab1: return "yktab1";
    case DeckValue::xktab2: return "xktab2";
    case DeckValue::yktab2: return "yktab2";
    case DeckValue::xrtab1: return "xrtab1";
    case DeckValue::yrtab1: return "yrtab1";
    case DeckValue::xrtab2: return "xrtab2";
    case DeckValue::yrtab2: return "yrtab2";
    case DeckValue::icmphl: return "icmphl";
    case DeckValue::icmpkl: return "icmpkl";
    case DeckValue::icmpbl: return "icmpbl";
    case DeckValue::icmpwg: return "icmpwg";
    case DeckValue::icmpfr: return "icmpfr";
    case DeckValue::icmprd: return "icmprd";
    case DeckValue::ymwlt: return "ymwlt";
    // The crew, sail and ball weights share one name, as do their xwght and ywght below. Text that
    // must tell them apart has to say which of the three is meant by other means.
    case DeckValue::crew_wght:
    case DeckValue::sail_wght:
    case DeckValue::ball_wght: return "wght";
    case DeckValue::crew_xwght:
    case DeckValue::sail_xwght:
    case DeckValue::ball_xwght: return "xwght";
    case DeckValue::crew_ywght:
    case DeckValue::sail_ywght:
    case DeckValue::ball_ywght: return "ywght";
    case DeckValue::ycsail0: return "ycsail0";
    case DeckValue::netdir: return "network database directory";
    case DeckValue::rstdir: return "restart directory";
    }
    // Reached only by a value without a case above; the result is still printable text.
    return "?";
}

// Returns a pointer into the store itself, not a copy, so a later change to the store shows
// through it and the result must not outlive the store. The member that is set, text, integer or
// real, also tells the caller the kind of the value: isavf comes back as integer, xdatum as real.
DeckField deck_field(Store& store, DeckValue value) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;
    switch (value) {
    case DeckValue::title: return {.text = &c.title};
    case DeckValue::isavf: return {.integer = &i.isavf};
    case DeckValue::xdatum: return {.real = &r.xdatum};
    case DeckValue::ydatum: return {.real = &r.ydatum};
    case DeckValue::zdatum: return {.real = &r.zdatum};
    case DeckValue::sref: return {.real = &r.sref};
    case DeckValue::cref: return {.real = &r.cref};
    case DeckValue::xfrnt: return {.real = &r.xfrnt};
    case DeckValue::xback: return {.real = &r.xback};
    case DeckValue::zside: return {.real = &r.zside};
    case DeckValue::grav: return {.real = &r.grav};
    case DeckValue::dens: return {.real = &r.dens};
    case DeckValue::visc: return {.real = &r.visc};
    case DeckValue::xftab1: return {.real = &r.xftab1};
    case DeckValue::yftab1: return {.real = &r.yftab1};
    case DeckValue::xftab2: return {.real = &r.xftab2};
    case DeckValue::yftab2: return {.real = &r.yftab2};
    case DeckValue::xktab1: return {.real = &r.xktab1};
    case DeckValue::yktab1: return {.real = &r.yktab1};
    case DeckValue::xktab2: return {.real = &r.xktab2};
    case DeckValue::yktab2: return {.real = &r.yktab2};
    case DeckValue::xrtab1: return {.real = &r.xrtab1};
    case DeckValue::yrtab1: return {.real = &r.yrtab1};
    case DeckValue::xrtab2: return {.real = &r.xrtab2};
    case DeckValue::yrtab2: return {.real = &r.yrtab2};
    case DeckValue::icmphl: return {.integer = &i.icmphl};
    case DeckValue::icmpkl: return {.integer = &i.icmpkl};
    case DeckValue::icmpbl: return {.integer = &i.icmpbl};
    case DeckValue::icmpwg: return {.integer = &i.icmpwg};
    case DeckValue::icmpfr: return {.integer = &i.icmpfr};
    case DeckValue::icmprd: return {.integer = &i.icmprd};
    case DeckValue::ymwlt: return {.real = &r.ymwlt};
    // Here the three weights that share names in field_name part ways: crew_wght, sail_wght and
    // ball_wght each lead to their own group in rconst.
    case DeckValue::crew_wght: return {.real = &r.crew.wght};
    case DeckValue::crew_xwght: return {.real = &r.crew.xwght};
    case DeckValue::crew_ywght: return {.real = &r.crew.ywght};
    case DeckValue::sail_wght: return {.real = &r.sail.wght};
    case DeckValue::sail_xwght: return {.real = &r.sail.xwght};
    case DeckValue::sail_ywght: return {.real = &r.sail.ywght};
    case DeckValue::ball_wght: return {.real = &r.ball.wght};
    case DeckValue::ball_xwght: return {.real = &r.ball.xwght};
    case DeckValue::ball_ywght: return {.real = &r.ball.ywght};
    case DeckValue::ycsail0: return {.real = &r.ycsail0};
    case DeckValue::netdir: return {.text = &c.netdir};
    // Unlike netdir, the restart directory is held in the store's run part and not in cconst.
    case DeckValue::rstdir: return {.text = &store.run.rstdir};
    }
    // A value without a case gets a DeckField with no member pointed at the store.
    return {};
}

}  // namespace casegen
