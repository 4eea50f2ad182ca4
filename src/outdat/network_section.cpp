/*
 * Writes the NETWORK section: the database directory, then for each component present a line with
 * its file name and a record with its name, its integer and its sizes. The blocks have a fixed
 * order, from hull to surf. Keel, frud and rudr records differ in length, because the template is
 * chosen by which auxiliary reals count as given.
 */
#include <cmath>

#include "outdat/record_templates.hpp"
#include "outdat/sections.hpp"

namespace casegen::sections {

namespace {

// An auxiliary real counts as given when it exceeds this, compared in
// single precision; a NaN never does.
constexpr float threshold = 9.0e-7f;

// The sign does not matter here: -0.5 counts as given, 5e-7 does not.
bool magnitude_given(float v) { return std::fabs(v) > threshold; }
// Here the sign does matter: 0.3 with -0.3 is not a given pair, and neither value is written.
bool pair_given(float a, float b) { return a > threshold && b > threshold; }

// Keel and rudr records: three reals when the third is given, else the pair
// when both exceed the threshold, else the integers alone.
void write_three_aux(RecordText& file, const char* comp, std::int32_t icmp, std::int32_t imax,
                     std::int32_t jmax, float aux1, float aux2, float aux3) {
    // The third real decides alone: 0, 0, 0.2 writes all three, zeros included.
    if (magnitude_given(aux3)) {
        file.write(records::component_three_aux, {comp, icmp, imax, jmax, aux1, aux2, aux3});
    } else if (pair_given(aux1, aux2)) {
        file.write(records::component_two_aux, {comp, icmp, imax, jmax, aux1, aux2});
    } else {
        // Also reached when just one of the first two is given: 0.3, 0, 0 writes no reals.
        file.write(records::component_sizes, {comp, icmp, imax, jmax});
    }
}

}  // namespace

void network(RecordText& file, const RunSettings& store) {
    const IConst& i = store.iconst;
    const RConst& r = store.rconst;
    const CConst& c = store.cconst;
    const LConst& present = store.lconst;
    // Follow-up runs continue from a base run's result: no component integers.
    auto component = [&i](std::int32_t value) { return is_follow_up(i) ? 0 : value; };

    file.write_line("NETWORK   INPUT DATA FOR NONLINEAR VELKOR");
    file.write_line("network database directory");
    file.write_line(c.netdir.trimmed());
    file.write_line("network database filename and ..");
    file.write_line("comp       imax jmax  (auxilliary inputs)");

    if (present.lhull) {
        file.write_line(c.nethl.trimmed());
        // The hull record has six reals whatever their size: two from the store, without a
        // threshold test, and four constants.
        file.write(records::hull_component, {"hull", component(i.icmphl), i.imaxhl, i.jmaxhl, r.hlaux1,
                                                      r.hlaux2, 0.625f, 0.625f, 1.1f, 1.1f});
    }
    if (present.lkeel) {
        file.write_line(c.netkl.trimmed());
        write_three_aux(file, "keel", component(i.icmpkl), i.imaxkl, i.jmaxkl, r.klaux1, r.klaux2, r.klaux3);
    }
    if (present.lbulb) {
        file.write_line(c.netbl.trimmed());
        // The bulb has five integers of its own where the others have imax and jmax.
        file.write(records::bulb_component, {"bulb", component(i.icmpbl), i.ibulb1, i.ibulb2, i.ibulb3, i.ibulb4,
                                      i.ibulb5});
    }
    if (present.lfrud) {
        file.write_line(c.netfr.trimmed());
        std::int32_t icmp = component(i.icmpfr);
        // The fourth real must be tested first, since write_three_aux does not know of it and
        // would leave it out. When given, it brings the other three along, even zeros.
        if (magnitude_given(r.fraux4)) {
            file.write(records::component_four_aux,
                       {"frud", icmp, i.imaxfr, i.jmaxfr, r.fraux1, r.fraux2, r.fraux3, r.fraux4});
        } else {
            write_three_aux(file, "frud", icmp, i.imaxfr, i.jmaxfr, r.fraux1, r.fraux2, r.fraux3);
        }
    }
    if (present.lrudr) {
        file.write_line(c.netrd.trimmed());
        write_three_aux(file, "rudr", component(i.icmprd), i.imaxrd, i.jmaxrd, r.rdaux1, r.rdaux2, r.rdaux3);
    }
    if (present.lwing) {
        file.write_line(c.netwg.trimmed());
        file.write(records::component_sizes, {"wing", component(i.icmpwg), i.imaxwg, i.jmaxwg});
    }
    if (present.lsurf) {
        file.write_line(c.netfs.trimmed());
        // The surface's component integer is 0 in base and follow-up runs alike, so it does not
        // pass through component.
        file.write(records::component_sizes, {"surf", 0, i.imaxfs, i.jmaxfs});
    }
}

}  // namespace casegen::sections
