/*
 * Writes the weights block of the case input file and then the stripping block, each as a title
 * line, column headings and records. The weight records are written whatever components are
 * present, with their numbers from the settings. The stripping records carry constants kept here;
 * the component flags only choose which of them appear.
 */
#include "outdat/record_templates.hpp"
#include "outdat/sections.hpp"

namespace casegen::sections {

namespace {

struct StrippingRow {
    const char* comp;
    std::int32_t jcf, jff;
    float cf, ff, tonc;
};

}  // namespace

void weights_and_stripping(RecordText& file, const RunSettings& store) {
    const IConst& i = store.iconst;
    const RConst& r = store.rconst;
    const LConst& present = store.lconst;

    file.write_line("WEIGHTS   INPUT DATA");
    file.write_line(" imwldsp imwlxcg imwlycg imwlzcg iswldsp iswlxcg iswlycg iswlzcg   icrew");
    file.write("(9i8)", {i.imwldsp, i.imwlxcg, i.imwlycg, i.imwlzcg, i.iswldsp, i.iswlxcg, i.iswlycg,
                         i.iswlzcg, i.icrew});
    file.write_line("comp            wght     xwght     ywght     zwght      xmin      xmax");
    // Only the crew has a range, and its xmin and xmax are its own xwght;
    // the other records end after zwght.
    const RecordTemplate& weight = records::weight;
    file.write(weight, {"mwlt", r.mwlt.wght, r.mwlt.xwght, r.mwlt.ywght, r.mwlt.zwght});
    file.write(weight, {"crew", r.crew.wght, r.crew.xwght, r.crew.ywght, r.crew.zwght, r.crew.xwght,
                        r.crew.xwght});
    file.write(weight, {"sail", r.sail.wght, r.sail.xwght, r.sail.ywght, r.sail.zwght});
    file.write(weight, {"ball", r.ball.wght, r.ball.xwght, r.ball.ywght, r.ball.zwght});

    file.write_line("STRIPPING INPUT DATA");
    file.write_line("comp        jcf  jff        cf        ff      tonc");
    // The rows' order is the order of the records. The table is built at each call because the
    // flags come from the settings.
    const struct {
        bool present;
        StrippingRow row;
    } stripping[] = {
        {present.lhull, {"hull", 3, 0, 0.0f, 1.04f, 0.0f}},
        {present.lfrud, {"frud", 6, 3, 0.0f, 0.0f, 0.0f}},
        {present.lkeel, {"keel", 6, 3, 0.0f, 0.0f, 0.0f}},
        {present.lrudr, {"rudr", 6, 3, 0.0f, 0.0f, 0.0f}},
        {present.lbulb, {"bulb", 3, 4, 0.0f, 0.0f, 0.0f}},
        {present.lwing, {"wing", 6, 3, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& entry : stripping) {
        if (!entry.present) continue;
        const StrippingRow& s = entry.row;
        // The row has three reals for the format's four f10.5 items, so the record ends after
        // tonc, at column 4 + 6 + 10 + 30 = 50.
        file.write("(a4,6x,2i5,4f10.5)", {s.comp, s.jcf, s.jff, s.cf, s.ff, s.tonc});
    }
}

}  // namespace casegen::sections
