/*
 * Writes the opening of the GENERAL section: title, output controls, reference values, extents,
 * tab points and the foil options, each under its heading. Several templates are shared with
 * written_deck_values, which picks fields by item position, so an item added or moved here needs
 * its position changed there as well. general_controls continues the section directly after this.
 */
#include "outdat/deck_fields.hpp"
#include "outdat/record_templates.hpp"
#include "outdat/sections.hpp"

namespace casegen::sections {

void general_header(RecordText& file, const RunSettings& store) {
    const IConst& i = store.iconst;
    const RConst& r = store.rconst;
    const FoilOpts& f = store.foilopts;

    file.write_line("GENERAL   INPUT DATA FOR NONLINEAR VELKOR");
    file.write_line("case title");
    file.write_line(store.cconst.title.trimmed());
    file.write_line("     nside     ixzfs     ileak     ivisc     intbt     idryn     iauto");
    file.write("(7i10)", {i.nside, i.ixzfs, i.ileak, i.ivisc, i.intbt, i.idryn, i.iauto});
    file.write_line("     isavg     isavf     isavt     isavd    iwlint    itrint");
    file.write(records::output_controls, {i.isavg, i.isavf, i.isavt, i.isavd, i.iwlint, i.itrint});
    file.write_line("     isavz     isavn     isavx     isavv");
    file.write("(4i10)", {i.isavz, i.isavn, i.isavx, i.isavv});
    file.write_line("       xcg       ycg       zcg      sref      cref      bref    xlboat");
    // The centre of gravity fields are constant zeros, but they still count as items 0 to 2, which
    // makes sref item 3.
    file.write(records::reference, {0.0f, 0.0f, 0.0f, r.sref, r.cref, r.bref, r.xlboat});
    // Heading and record come and go together, so the section is two lines longer for a datum
    // case.
    if (is_datum_case(i.isavf)) {
        file.write_line("    xdatum    ydatum    zdatum");
        file.write(records::datum, {r.xdatum, r.ydatum, r.zdatum});
    }
    file.write_line("     xfrnt     xback     zside      grav      dens      visc      disp");
    // visc takes two items, the scaled number and visc_unit. Their widths, f6.0 and a4, add up to
    // the ten columns of the other fields, which keeps disp under its heading.
    file.write(records::extents, {r.xfrnt, r.xback, r.zside, r.grav, r.dens, visc_in_micro_units(r.visc),
                                  visc_unit, r.disp});
    // The first text is 60 characters long, as wide as the six f10.4 fields that it names.
    file.write(two_texts_record, {"    xftab1    yftab1    zftab1    xftab2    yftab2    zftab2", "     itabf"});
    // The closing 1 is itabf, a constant like itabk and itabr below.
    file.write(records::tab_points, {r.xftab1, r.yftab1, r.zftab1, r.xftab2, r.yftab2, r.zftab2, 1});
    file.write(two_texts_record, {"    xktab1    yktab1    zktab1    xktab2    yktab2    zktab2", "     itabk"});
    file.write(records::tab_points, {r.xktab1, r.yktab1, r.zktab1, r.xktab2, r.yktab2, r.zktab2, 1});
    file.write(two_texts_record, {"    xrtab1    yrtab1    zrtab1    xrtab2    yrtab2    zrtab2", "     itabr"});
    file.write(records::tab_points, {r.xrtab1, r.yrtab1, r.zrtab1, r.xrtab2, r.yrtab2, r.zrtab2, 1});
    file.write_line("    jumpfr    fracfr    jumpkl    frackl    jumprd    fracrd");
    file.write("(i10,f10.5,i10,f10.5,i10,f10.5)",
               {f.jumpfr, f.fracfr, f.jumpkl, f.frackl, f.jumprd, f.fracrd});
    file.write_line("   iedgpts   iedgcps   iedgcpv");
    // The options pass through as_integer because their fields are i10.
    file.write("(3i10)", {as_integer(f.ledgpts), as_integer(f.ledgcps), as_integer(f.ledgcpv)});
}

}  // namespace casegen::sections
