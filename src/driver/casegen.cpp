#include "driver/casegen.hpp"

#include <cmath>
#include <string>

#include "driver/defdat.hpp"
#include "driver/setup_deck.hpp"
#include "jobs/collection_file.hpp"
#include "jobs/job_list.hpp"
#include "outdat/outdat.hpp"
#include "textrec/directory_lock.hpp"
#include "textrec/write_statement.hpp"

namespace casegen {

namespace {

constexpr float knots_to_metres_per_second = 0.514441f;
constexpr float speed_tag_factor = 10.0f;

// Speed in knots as three digits of tenths: 7.25 knots gives 073.
std::string speed_tag(float knots) {
    FixedText<3> tag;
    write_field(tag.data(), tag.length, "(i3.3)", {nearest_whole(knots * speed_tag_factor)});
    return std::string(tag.view());
}

// A group's heel as two digits: 9.5 gives 10.
std::string heel_tag(float heel) {
    FixedText<2> tag;
    write_field(tag.data(), tag.length, "(i2.2)", {nearest_whole(heel)});
    return std::string(tag.view());
}

// Set labels: a00 for the first set of a group, then r01 ... r99.
std::string set_label(std::int32_t s) {
    if (s == 1) return "a00";
    FixedText<3> label;
    write_field(label.data(), label.length, "(i3)", {s - 1});
    label[0] = 'r';
    if (s <= 10) label[1] = '0';
    return std::string(label.view());
}

void choose_network_names(Store& store) {
    const LConst& p = store.lconst;
    CConst& c = store.cconst;
    if (p.lhull) c.nethl = "hull.net";
    if (p.lkeel) c.netkl = p.lbulb ? "klbl.net" : "keel.net";
    if (p.lbulb) c.netbl = p.lwing ? "blwg.net" : (p.lkeel ? "blkl.net" : "bulb.net");
    if (p.lwing) c.netwg = p.lbulb ? "wgbl.net" : "wing.net";
    if (p.lfrud) c.netfr = "frud.net";
    if (p.lrudr) c.netrd = "rudr.net";
    if (p.lsurf) c.netfs = "surf.net";
}

// Per-run defaults, then the three files of the run, in this order.
void emit_run(Store& store, const TextField& run) {
    defdat(store);
    outdat(store, run);
    outclt(store, run);
    outjob(run);
}

void zero_condition(RConst& r, std::int32_t j) {
    r.heel(j) = r.yaw(j) = r.dkeel(j) = r.drudr(j) = r.sink(j) = r.trim(j) = 0.0f;
}

// A follow-up run continues from a base run's result, so it has no restart
// directory; the deck's is put back afterwards.
void emit_follow_up_run(Store& store, const TextField& run) {
    const TextField saved_restart = store.cconst.rstdir;
    store.cconst.rstdir = "none";
    emit_run(store, run);
    store.cconst.rstdir = saved_restart;
}

// Upright runs see no frud and no rudr; the set runs see the deck's flags.
void emit_upright_run(Store& store, const TextField& run, bool follow_up) {
    LConst& l = store.lconst;
    const bool saved_frud = l.lfrud;
    const bool saved_rudr = l.lrudr;
    l.lfrud = l.lrudr = false;
    if (follow_up) {
        emit_follow_up_run(store, run);
    } else {
        emit_run(store, run);
    }
    l.lfrud = saved_frud;
    l.lrudr = saved_rudr;
}

void upright_phase(Store& store, const CaseMatrix& m) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;

    // Both upright runs are one-sided and share the dataset directory ../ku.
    TextField directory("ku");
    c.datdir = "../" + std::string(directory.view().substr(0, 2));
    i.nside = 1;

    i.nrcond = m.nku;
    for (std::int32_t j = 1; j <= m.nku && j <= max_conditions; ++j) {
        r.speed(j) = m.spdku[j - 1];
        c.cndnam(j) = "ku" + speed_tag(r.speed(j));
        zero_condition(r, j);
        r.speed(j) = r.speed(j) * knots_to_metres_per_second;
    }
    i.ileak = 0;
    emit_upright_run(store, TextField("ku"), false);

    if (!store.lconst.lbulb && !store.lconst.lwing) return;
    i.nrcond = 1;
    r.speed(1) = m.spdku[0];
    const std::string tag = speed_tag(r.speed(1));
    c.cndnam(1) = "nu" + tag + " ku" + tag;
    zero_condition(r, 1);
    r.speed(1) = r.speed(1) * knots_to_metres_per_second;
    i.ileak = 1;
    emit_upright_run(store, TextField("nu"), true);
}

void set_phase(Store& store, const CaseMatrix& m) {
    IConst& i = store.iconst;
    RConst& r = store.rconst;
    CConst& c = store.cconst;
    const LConst& l = store.lconst;

    i.nside = 2;
    std::string labels[CaseMatrix::maxset];
    for (std::int32_t s = 1; s <= CaseMatrix::maxset; ++s) labels[s - 1] = set_label(s);

    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        const std::string heel = heel_tag(m.heelg[g - 1]);
        if (m.nset[g - 1] <= 0) continue;
        for (std::int32_t s = 1; s <= m.nset[g - 1] && s <= CaseMatrix::maxset; ++s) {
            i.nrcond = m.ncond(s, g);
            if (i.nrcond <= 0) continue;
            const std::string& label = labels[s - 1];
            TextField run("r" + heel + label);
            TextField directory = run;
            for (std::int32_t j = 1; j <= i.nrcond && j <= max_conditions; ++j) {
                r.speed(j) = m.speedm(j, s, g);
                c.cndnam(j) = "r" + heel + speed_tag(r.speed(j)) + label;
                r.sink(j) = r.trim(j) = 0.0f;
                r.heel(j) = m.heelg[g - 1];
                r.speed(j) = r.speed(j) * knots_to_metres_per_second;
                r.yaw(j) = m.yawm(j, s, g);
                r.dkeel(j) = m.dkeelm(j, s, g);
                r.drudr(j) = m.drudrm(j, s, g);
            }
            c.datdir = "../" + std::string(directory.view().substr(0, 6));
            i.ileak = 0;
            emit_run(store, run);

            if (s == 1 && (l.lkeel || l.lfrud || l.lrudr)) {
                // The follow-up run continues from the set run's first
                // condition, in the set run's dataset directory.
                i.nrcond = 1;
                run = "w" + heel + labels[0];
                const std::string x(c.cndnam(1).view().substr(1, 8));
                c.cndnam(1) = "w" + x + " r" + x;
                i.ileak = 1;
                emit_follow_up_run(store, run);
            }
        }
    }
}

}  // namespace

std::int32_t nearest_whole(float x) {
    // In double the sum is exact, so only the halves round away from zero.
    double v = static_cast<double>(x);
    double n = v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    if (!(n >= -2147483648.0)) return INT32_MIN;  // also NaN
    if (n > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(n);
}

void run_casegen(Store& store, const CaseMatrix& matrix, FreeFormReader& deck, const LConst& flags) {
    read_setup_deck(store, deck, flags);
    const DirectoryLock one_writer = lock_output_directory();
    start_job_list();
    choose_network_names(store);
    if (matrix.nku > 0) upright_phase(store, matrix);
    set_phase(store, matrix);
}

}  // namespace casegen
