/*
 * Writes the second part of the GENERAL section as pairs of a heading line and the record whose
 * columns it names, ending with the sail centre and the sail force model. The order of the calls
 * is the order in the file, so a heading and its record must move together. Apart from settings
 * and constants the text depends on first_heel, which is why CaseInputWriter compares that heel
 * before it reuses kept text.
 */
#include "outdat/record_templates.hpp"
#include "outdat/sail_cosine.hpp"
#include "outdat/sections.hpp"

namespace casegen::sections {

void general_controls(RecordText& file, const RunSettings& store, float first_heel) {
    const IConst& i = store.iconst;
    const RConst& r = store.rconst;
    const SurfOpts& s = store.surfopts;

    // Heading names end where their fields end, at columns 10, 20, 30 and so on; a changed width
    // needs a changed heading.
    file.write_line("      idm1      idm2      idm3     islv1     islv2");
    file.write("(5i10)", {i.idm1, i.idm2, i.idm3, i.islv1, i.islv2});
    file.write_line("    imeth1    icond1    iperm1    iblsz1    nblok1    itrmx1    resid1");
    file.write("(6i10,e10.3)", {i.imeth1, i.icond1, i.iperm1, i.iblsz1, i.nblok1, i.itrmx1, r.resid1});
    file.write_line("    imeth2    icond2    iperm2    iblsz2    nblok2    itrmx2    resid2");
    file.write("(6i10,e10.3)", {i.imeth2, i.icond2, i.iperm2, i.iblsz2, i.nblok2, i.itrmx2, r.resid2});
    file.write_line("    ivfshl    ivhlfs    ipfshl    ipfswk    iwkshd    iwkjmp");
    file.write("(6i10)", {i.ivfshl, i.ivhlfs, i.ipfshl, i.ipfswk, i.iwkshd, i.iwkjmp});
    file.write_line("    iwdiff    iupvwl    iradbc    limup1    limup2");
    file.write("(5i10)", {i.iwdiff, i.iupvwl, i.iradbc, i.limup1, i.limup2});
    file.write_line("    iupvbc    ilagbc   xautowl    iordst    iordwl");
    // xautowl is a real between integers, so the template splits around the third column.
    file.write("(2i10,f10.5,2i10)", {i.iupvbc, i.ilagbc, r.xautowl, i.iordst, i.iordwl});
    file.write_line("  inrmzero  inrmfrsq     cnorm  iedgzero  iedgfrsq     cedge   inotopp");
    // 1p puts one digit before the point and e1 leaves one for the exponent: 0.01 becomes
    // 1.0000E-2, nine characters in a field of ten.
    file.write("(2i10,1pe10.4e1,2i10,1pe10.4e1,i10)",
               {s.inrmzero, s.inrmfrsq, s.cnorm, s.iedgzero, s.iedgfrsq, s.cedge, as_integer(s.lnotopp)});
    file.write_line("    nonlin    ityyfs    ityymx    nfilty");
    file.write("(4i10)", {i.nonlin, i.ityyfs, i.ityymx, i.nfilty});
    file.write_line("    tolyfs    tolymx    omegay    ffilty    xlamfs    xlammx    slopmx");
    // slopmx is a constant 0; the other six come from the settings.
    file.write("(2f10.6,f10.3,f10.1,2f10.2,f10.5)",
               {r.tolyfs, r.tolymx, r.omegay, r.ffilty, r.xlamfs, r.xlammx, 0.0f});
    file.write_line("    ifloat    itysnk    itytrm     icrew     isail");
    file.write("(5i10)", {i.ifloat, i.itysnk, i.itytrm, i.icrew, i.isail});
    file.write_line("    tolsnk    toltrm    omegas    omegat     xlams     xlamt");
    file.write("(2f10.6,2f10.3,2f10.2)", {r.tolsnk, r.toltrm, r.omegas, r.omegat, r.xlams, r.xlamt});
    file.write_line("    xcsail    ycsail    zcsail     wcrew    crewmn    crewmx");
    // written_sail_centre uses this template and this function too. The last three fields, wcrew,
    // crewmn and crewmx, are constant zeros.
    file.write(records::sail_centre,
               {r.xcsail, heeled_sail_centre_y(r.ycsail0, first_heel), r.zcsail, 0.0f, 0.0f, 0.0f});
    file.write_line("sail force model filename");
    file.write_line("none");
}

}  // namespace casegen::sections
