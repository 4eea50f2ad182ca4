#include "driver/setup_deck.hpp"

#include <string>
#include <string_view>

namespace casegen {

void read_setup_deck(Store& store, FreeFormReader& deck, const LConst& flags) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;

    // Steps are named by the deck line they expect and what it holds; the
    // datum lines, when present, move every later line down by two.
    int line = 0;
    auto step = [&line](std::string_view what) {
        return "deck line " + std::to_string(line) + ", " + std::string(what);
    };
    auto comment = [&](const char* before) {
        ++line;
        deck.skip_line(step(std::string("the comment line before ") + before));
    };
    auto values = [&](const char* what, std::initializer_list<Target> targets) {
        ++line;
        deck.read_values(targets, step(what));
    };
    auto text = [&](const char* what, TextField& field) {
        ++line;
        deck.read_text(field, step(what));
    };

    comment("the case title");
    text("the case title", c.title);
    comment("isavf");
    values("isavf", {i.isavf});
    if (is_datum_case(i.isavf)) {
        comment("the datum point");
        values("the datum point (xdatum ydatum zdatum)", {r.xdatum, r.ydatum, r.zdatum});
    }
    comment("sref cref");
    values("sref cref", {r.sref, r.cref});
    comment("xfrnt xback zside");
    values("xfrnt xback zside", {r.xfrnt, r.xback, r.zside});
    comment("grav dens visc");
    values("grav dens visc", {r.grav, r.dens, r.visc});
    comment("the f tab points");
    values("the f tab points (xftab1 yftab1 xftab2 yftab2)", {r.xftab1, r.yftab1, r.xftab2, r.yftab2});
    comment("the k tab points");
    values("the k tab points (xktab1 yktab1 xktab2 yktab2)", {r.xktab1, r.yktab1, r.xktab2, r.yktab2});
    comment("the r tab points");
    values("the r tab points (xrtab1 yrtab1 xrtab2 yrtab2)", {r.xrtab1, r.yrtab1, r.xrtab2, r.yrtab2});
    comment("the component integers");
    values("the component integers (icmphl icmpkl icmpbl icmpwg icmpfr icmprd)",
           {i.icmphl, i.icmpkl, i.icmpbl, i.icmpwg, i.icmpfr, i.icmprd});
    comment("ymwlt");
    values("ymwlt", {r.ymwlt});
    comment("the crew weight");
    values("the crew weight (wght xwght ywght)", {r.crew.wght, r.crew.xwght, r.crew.ywght});
    comment("the sail weight");
    values("the sail weight (wght xwght ywght)", {r.sail.wght, r.sail.xwght, r.sail.ywght});
    comment("the ball weight");
    values("the ball weight (wght xwght ywght)", {r.ball.wght, r.ball.xwght, r.ball.ywght});
    comment("ycsail0");
    values("ycsail0", {r.ycsail0});
    comment("the network database directory");
    text("the network database directory", c.netdir);
    comment("the restart directory");
    text("the restart directory", c.rstdir);

    store.lconst = flags;
}

}  // namespace casegen
