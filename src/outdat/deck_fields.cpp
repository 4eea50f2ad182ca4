/*
 * Renders the setup deck's values as the case input file holds them, so that a check can look at
 * the very characters of each field. written_deck_values goes through the file's sections in order
 * and appends one entry per field through two lambdas: numbers by record template and item
 * position, texts as trimmed strings. visc_in_micro_units, first_heel and restart_record are also
 * called by the code that writes the file, so both sides start from the same values.
 */
#include "outdat/deck_fields.hpp"

#include <algorithm>

#include "outdat/record_templates.hpp"
#include "outdat/sail_cosine.hpp"
#include "record/write_statement.hpp"

namespace casegen {

// The visc field is f6.0, which has no decimals: 1e-06 would show as zero there, while scaled it
// becomes about 1.
float visc_in_micro_units(float visc) { return visc * 1000000.0f; }

float first_heel(const Store& store) {
    return store.run.conditions.empty() ? 0.0f : store.run.conditions.front().heel;
}

std::string restart_record(const RunConditions& run) {
    std::string_view restart = run.rstdir.trimmed();
    if (restart == "none") return "none";
    std::string_view dataset = run.datdir.trimmed();
    std::string record(restart);
    // Drops the first two characters of the dataset directory: "../base" with "../r10a00" gives
    // "../base/r10a00". The min keeps substr from throwing for a directory shorter than two
    // characters, which then adds nothing.
    record += dataset.substr(std::min<std::size_t>(2, dataset.size()));
    return record;
}

// Item 1 of the record is ycsail, which holds ycsail0 times the cosine of the first heel: 2 at 60
// degrees is written as 1.0000. The text can thus change between runs of the same deck.
WrittenValue written_sail_centre(const Store& store) {
    return {DeckValue::ycsail0, "GENERAL", "ycsail",
            render_item(records::sail_centre, 1, heeled_sail_centre_y(store.rconst.ycsail0, first_heel(store))), true};
}

std::vector<WrittenValue> written_deck_values(const Store& store) {
    const IConst& i = store.iconst;
    const RConst& r = store.rconst;
    const CConst& c = store.cconst;
    const LConst& present = store.lconst;
    using V = DeckValue;
    std::vector<WrittenValue> out;
    // index counts the record's items from 0, with repeats spread out and blanks such as 6x left
    // out: in records::weight the name is 0 and wght is 1. section and field are kept as views, so
    // they must refer to text that outlives the result; the names passed below are literals.
    auto number = [&out](V value, std::string_view section, std::string_view field, const RecordTemplate& tmpl,
                         int index, Item item) {
        out.push_back({value, section, field, render_item(tmpl, index, item), true});
    };
    // Marked as not numeric, since an asterisk in a title or a directory is an ordinary character
    // and not the sign of a number too wide for its field.
    auto text = [&out](V value, std::string_view section, std::string_view field, std::string written) {
        out.push_back({value, section, field, std::move(written), false});
    };

    constexpr std::string_view general = "GENERAL";
    text(V::title, general, "case title", std::string(c.title.trimmed()));
    number(V::isavf, general, "isavf", records::output_controls, 1, i.isavf);
    number(V::sref, general, "sref", records::reference, 3, r.sref);
    number(V::cref, general, "cref", records::reference, 4, r.cref);
    // The file has a datum record only in this case, so the test must stay the same as the one in
    // general_header.
    if (is_datum_case(i.isavf)) {
        number(V::xdatum, general, "xdatum", records::datum, 0, r.xdatum);
        number(V::ydatum, general, "ydatum", records::datum, 1, r.ydatum);
        number(V::zdatum, general, "zdatum", records::datum, 2, r.zdatum);
    }
    number(V::xfrnt, general, "xfrnt", records::extents, 0, r.xfrnt);
    number(V::xback, general, "xback", records::extents, 1, r.xback);
    number(V::zside, general, "zside", records::extents, 2, r.zside);
    number(V::grav, general, "grav", records::extents, 3, r.grav);
    number(V::dens, general, "dens", records::extents, 4, r.dens);
    number(V::visc, general, "visc", records::extents, 5, visc_in_micro_units(r.visc));
    // The number and its "e-06" are two neighbouring items of the record that read as one number.
    // out.back() must still be the visc entry here, so nothing may be appended between the two
    // statements.
    out.back().text += render_item(records::extents, 6, visc_unit);
    // Three records of one shape, listed in the order in which general_header writes them.
    const struct {
        V x1, y1, x2, y2;
        float vx1, vy1, vx2, vy2;
        std::string_view names[4];
    } tabs[] = {
        {V::xftab1, V::yftab1, V::xftab2, V::yftab2, r.xftab1, r.yftab1, r.xftab2, r.yftab2,
         {"xftab1", "yftab1", "xftab2", "yftab2"}},
        {V::xktab1, V::yktab1, V::xktab2, V::yktab2, r.xktab1, r.yktab1, r.xktab2, r.yktab2,
         {"xktab1", "yktab1", "xktab2", "yktab2"}},
        {V::xrtab1, V::yrtab1, V::xrtab2, V::yrtab2, r.xrtab1, r.yrtab1, r.xrtab2, r.yrtab2,
         {"xrtab1", "yrtab1", "xrtab2", "yrtab2"}},
    };
    for (const auto& t : tabs) {
        // x1 y1 z1 x2 y2 z2: the z values are nobody's.
        number(t.x1, general, t.names[0], records::tab_points, 0, t.vx1);
        number(t.y1, general, t.names[1], records::tab_points, 1, t.vy1);
        number(t.x2, general, t.names[2], records::tab_points, 3, t.vx2);
        number(t.y2, general, t.names[3], records::tab_points, 4, t.vy2);
    }
    out.push_back(written_sail_centre(store));

    constexpr std::string_view weights = "WEIGHTS";
    number(V::ymwlt, weights, "mwlt ywght", records::weight, 3, r.mwlt.ywght);
    number(V::crew_wght, weights, "crew wght", records::weight, 1, r.crew.wght);
    number(V::crew_xwght, weights, "crew xwght", records::weight, 2, r.crew.xwght);
    number(V::crew_ywght, weights, "crew ywght", records::weight, 3, r.crew.ywght);
    // The crew's x fills three fields of its record, xwght, xmin and xmax, so crew_xwght is listed
    // three times.
    number(V::crew_xwght, weights, "crew xmin", records::weight, 5, r.crew.xwght);
    number(V::crew_xwght, weights, "crew xmax", records::weight, 6, r.crew.xwght);
    number(V::sail_wght, weights, "sail wght", records::weight, 1, r.sail.wght);
    number(V::sail_xwght, weights, "sail xwght", records::weight, 2, r.sail.xwght);
    number(V::sail_ywght, weights, "sail ywght", records::weight, 3, r.sail.ywght);
    number(V::ball_wght, weights, "ball wght", records::weight, 1, r.ball.wght);
    number(V::ball_xwght, weights, "ball xwght", records::weight, 2, r.ball.xwght);
    number(V::ball_ywght, weights, "ball ywght", records::weight, 3, r.ball.ywght);

    constexpr std::string_view network = "NETWORK";
    text(V::netdir, network, "network database directory", std::string(c.netdir.trimmed()));
    // Follow-up runs write 0 in place of the component integers. Every
    // component record opens with the name and the integer (a4,1x,i5).
    if (!is_follow_up(i)) {
        const struct {
            bool present;
            V value;
            std::int32_t icmp;
            std::string_view name;
        } components[] = {
            {present.lhull, V::icmphl, i.icmphl, "hull"}, {present.lkeel, V::icmpkl, i.icmpkl, "keel"},
            {present.lbulb, V::icmpbl, i.icmpbl, "bulb"}, {present.lfrud, V::icmpfr, i.icmpfr, "frud"},
            {present.lrudr, V::icmprd, i.icmprd, "rudr"}, {present.lwing, V::icmpwg, i.icmpwg, "wing"},
        };
        for (const auto& k : components) {
            // A component that is absent has no record in the file and so gets no entry.
            if (k.present) number(k.value, network, k.name, records::component_sizes, 1, k.icmp);
        }
    }

    // Follow-up runs hold "none" in place of the deck's restart directory.
    if (!is_follow_up(i)) text(V::rstdir, "DATASET", "restart record", restart_record(store.run));
    return out;
}

}  // namespace casegen
