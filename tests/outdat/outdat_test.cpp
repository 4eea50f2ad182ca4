// The case input file <run>.dat, section by section: the store is prepared as
// the driver leaves it (nside and ileak, then the per-run defaults, then the
// fields a case needs), outdat writes the file in a scratch directory and the
// records are compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "driver/defdat.hpp"
#include "outdat/outdat.hpp"
#include "store/parameter_store.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// Each title is matched against a whole record, so the blanks that pad its first word to ten
// columns are part of the text. A changed title makes the section look absent, and section_of then
// returns an empty string.
constexpr std::string_view general_title = "GENERAL   INPUT DATA FOR NONLINEAR VELKOR";
constexpr std::string_view weights_title = "WEIGHTS   INPUT DATA";
constexpr std::string_view stripping_title = "STRIPPING INPUT DATA";
constexpr std::string_view network_title = "NETWORK   INPUT DATA FOR NONLINEAR VELKOR";
constexpr std::string_view iteration_title = "ITERATION INPUT DATA FOR NONLINEAR VELKOR";
constexpr std::string_view dataset_title = "DATASET   INPUT DATA FOR NONLINEAR VELKOR";

// The order here is the order the sections must have in the file: the frame test compares the
// titles it finds with this list, element by element, and joins the sections in this order to
// rebuild the file.
constexpr std::string_view section_titles[] = {general_title,   weights_title,   stripping_title,
                                               network_title,   iteration_title, dataset_title};

// Comparisons with a quiet not-a-number are false, so in the auxiliary-real table such a value has
// to count as absent, just as a zero does.
const float not_a_number = std::numeric_limits<float>::quiet_NaN();

// Compares whole records, so a record that merely begins with a title, or carries trailing blanks
// after it, does not start a section.
bool is_section_title(std::string_view record) {
    for (std::string_view title : section_titles)
        if (record == title) return true;
    return false;
}

// One section: its title record and every record up to the next title, each
// with its newline.
std::string section_of(const std::string& file, std::string_view title) {
    std::string text;
    bool inside = false;
    for (const std::string& record : split_lines(file)) {
        // The flag is decided afresh at every title record: the wanted title switches it on and
        // another one switches it off. A title that came twice would bring both its sections into
        // the result, so a repeat shows up in the comparison.
        if (is_section_title(record)) inside = record == title;
        if (inside) text += record + "\n";
    }
    return text;
}

// The bar closes the record so that trailing blanks show in a comparison and in its failure
// message. An empty record becomes "|", which cannot be mistaken for a missing one.
std::string marked(std::string_view record) { return std::string(record) + "|"; }

// Concatenation by appending alone (a text literal followed by a string
// temporary trips a false -Wrestrict of the optimiser in the 32-bit build).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

// Base of the section fixtures. A test changes the store, then calls write, section or record, and
// each of these calls writes the whole file anew from the store as it stands at that moment.
// GoogleTest builds a new fixture for each test, so settings carry over between the rows of one
// table but not between tests.
class CaseFile : public ::testing::Test {
protected:
    void SetUp() override { prepare(1, 0); }

    // What the driver does before outdat: the run's modes, then the defaults.
    void prepare(std::int32_t nside, std::int32_t ileak) {
        // Both modes must be in the store before defdat runs, because defaults depend on them:
        // nfilty comes out as 4 for one side and 18 for two. A test that sets ileak later, without
        // prepare, changes the mode but leaves the defaults as they were.
        store.iconst.nside = nside;
        store.iconst.ileak = ileak;
        defdat(store);
    }

    // Condition j (from 1), the run's conditions made as many when fewer.
    StoredCondition& condition(std::int32_t j) {
        // The list only grows here, so reaching for condition 1 of two keeps both. j must be at
        // least 1, since j - 1 is the index. The reference returned is good until the list is
        // resized again, for instance by a call for a higher j.
        if (store.run.conditions.size() < static_cast<std::size_t>(j)) set_count(j);
        return store.run.conditions[static_cast<std::size_t>(j - 1)];
    }

    // Replaces the whole condition and puts sink and trim back to zero. A test that needs either
    // must set it through condition(j) after this call.
    void set_condition(std::int32_t j, std::string_view name, float speed, float heel = 0.0f,
                       float yaw = 0.0f, float dkeel = 0.0f, float drudr = 0.0f) {
        condition(j) = {speed, heel, yaw, dkeel, drudr, 0.0f, 0.0f, std::string(name)};
    }

    // The run has `count` conditions (nrcond).
    void set_count(std::int32_t count) { store.run.conditions.resize(static_cast<std::size_t>(count)); }

    // Writes the case input file of `run` into a fresh directory and returns
    // its content; the directory must then hold exactly that one file.
    std::string write(std::string_view run = "ku", std::string_view file_name = "") {
        // Declared outside the inner block so that the directory is still there when its content
        // is listed and read, after `here` and `in` have ended, in that order.
        ScratchDir dir;
        {
            InDirectory in(dir.path());
            TestDirectory here;
            // A new writer for each file keeps sections stored by an earlier write out of these
            // tests, so the records depend on the store alone. The commit follows the write and
            // comes before the directory is listed.
            CaseInputWriter().write(here.directory, store, run);
            here.commit();
        }
        std::vector<std::string> names = list_dir(dir.path());
        // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
        // The empty text lets the caller go on, and its own comparison then fails as well.
        if (names.size() != 1) {
            ADD_FAILURE() << "expected one file, found " << names.size();
            return "";
        }
        // An empty file_name means that the caller does not care about the name. The file name
        // test passes one and ignores the returned text, so its check takes place here.
        if (!file_name.empty()) {
            EXPECT_EQ(names[0], file_name);
        }
        return read_file(dir / names[0]);
    }

    // Writes a complete file for each call. A test that compares several sections of one file
    // should call write once and cut the text with section_of.
    std::string section(std::string_view title, std::string_view run = "ku") {
        return section_of(write(run), title);
    }

    // Record n (from 1) of the file, with an end marker.
    std::string record(std::size_t n, std::string_view run = "ku") {
        std::vector<std::string> records = split_lines(write(run));
        // A short file gives a text that says how many records it has, which then fails the
        // caller's comparison with a readable message instead of reading past the end. n counts
        // from 1, so 0 must not be passed.
        if (n > records.size()) return "<file has " + std::to_string(records.size()) + " records>";
        return marked(records[n - 1]);
    }

    Store store{};
};

// ---------------------------------------------------------------------------
// Frame: file name, replacement, section order

TEST_F(CaseFile, FileNameIsTheTrimmedRunNameWithDat) {
    struct Row {
        std::string run;
        const char* file;
    };
    // The first name is 5 characters plus 250 blanks, 255 in all, and must still give a short file
    // name. A name that is blank or empty leaves the extension alone, ".dat".
    const Row rows[] = {
        {cat({"ku001", std::string(250, ' ')}), "ku001.dat"},
        {std::string(255, ' '), ".dat"},
        {"", ".dat"},
        {"  ku", "ku.dat"},  // leading blanks are no part of the name either
        {"r10r01", "r10r01.dat"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("run \"" + row.run + "\"");
        write(row.run, row.file);
    }
}

TEST_F(CaseFile, ExistingLongerFileIsReplacedWhole) {
    set_condition(1, "ku050", 2.57221f);
    set_count(1);
    // The reference comes from a write into an empty directory, so it cannot hold anything left by
    // an older file.
    std::string fresh = write("ku");

    ScratchDir dir;
    // The old file is longer than the new text by more than 30000 characters and ends with two
    // copies of it. Overwriting the start without cutting the rest, or appending, would therefore
    // leave a difference.
    write_file(dir / "ku.dat", std::string(30000, 'x') + "\n" + fresh + fresh);
    {
        InDirectory in(dir.path());
        TestDirectory here;
        CaseInputWriter().write(here.directory, store, "ku");
        here.commit();
    }
    EXPECT_EQ(read_file(dir / "ku.dat"), fresh);
    // The directory must hold nothing but the replaced file, so a helper file left behind by the
    // replacement would fail here.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"ku.dat"});
}

TEST_F(CaseFile, SixSectionsInOrderWithNothingBetweenThem) {
    // Every component, the title, both directories and the condition name are filled in, because a
    // blank text is written as an empty line. Without this the search for two newlines in a row
    // would find lines that belong there.
    store.lconst = {true, true, true, true, true, true, true};
    CConst& c = store.cconst;
    c.title = "frame";
    c.netdir = "/data/nets";
    for (TextField* name : {&c.nethl, &c.netkl, &c.netbl, &c.netwg, &c.netfr, &c.netrd, &c.netfs})
        *name = "part.net";
    store.run.datdir = "../ku";
    store.run.rstdir = "/data/restart";
    set_condition(1, "ku050", 2.57221f);
    set_count(1);
    std::string file = write();
    std::vector<std::string> titles;
    for (const std::string& record : split_lines(file))
        if (is_section_title(record)) titles.push_back(record);
    // Comparing the full list finds a missing section, a repeated one and a changed order in one
    // step.
    EXPECT_EQ(titles, std::vector<std::string>(std::begin(section_titles), std::end(section_titles)));
    std::string joined;
    // section_of leaves out records that stand before the first title, so the joined text equals
    // the file only if there are none.
    for (std::string_view title : section_titles) joined += section_of(file, title);
    EXPECT_EQ(joined, file);  // the file starts with the GENERAL title and has no stray records
    EXPECT_EQ(file.find("\n\n"), std::string::npos);  // no blank separator lines
}

// ---------------------------------------------------------------------------
// GENERAL section

class GeneralSection : public CaseFile {
protected:
    // A typical deck: datum point, reference values, tab points.
    void typical_run() {
        // Sets values that are mostly different from each other, so that a value written into the
        // wrong column changes the expected text. ycsail0 is left to the test, as its written
        // value also depends on the heel.
        RConst& r = store.rconst;
        store.cconst.title = "test case 1";
        // With 2 the datum header and its values are written, which moves every later record of
        // the section down by two. Tests that address records by number set isavf back to 0 first.
        store.iconst.isavf = 2;
        r.sref = 12.5f;
        r.cref = 1.8f;
        r.xdatum = 5.2f;
        r.xfrnt = -20.0f;
        r.xback = 40.0f;
        r.zside = 15.0f;
        r.grav = 9.81f;
        r.dens = 1025.9f;
        r.visc = 1.19e-6f;
        r.xftab1 = 1.5f;
        r.yftab1 = -0.3f;
        r.xftab2 = 1.8f;
        r.yftab2 = -1.2f;
        r.xktab1 = 2.5f;
        r.yktab1 = 0.1f;
        r.xktab2 = 2.75f;
        r.yktab2 = -0.45f;
        r.xrtab1 = -3.25f;
        r.xrtab2 = -3.6f;
        r.yrtab2 = -0.875f;
    }
};

TEST_F(GeneralSection, WholeSectionOfATypicalRun) {
    typical_run();
    store.rconst.ycsail0 = 10.0f;
    set_condition(1, "ku050", 2.57221f, 20.0f);
    set_count(1);
    // The section has 51 records here, two of them the datum pair. Two values differ from what was
    // stored: the viscosity 1.19e-6 appears as 1.e-06, and ycsail is 10 x cos(20 degrees) =
    // 9.3969. Most other numbers not set by typical_run are the defaults of a one-sided base run.
    EXPECT_EQ(section(general_title), R"(GENERAL   INPUT DATA FOR NONLINEAR VELKOR
case title
test case 1
     nside     ixzfs     ileak     ivisc     intbt     idryn     iauto
         1         1         0        -1         1         0        -2
     isavg     isavf     isavt     isavd    iwlint    itrint
         1         2         1         1         1         1
     isavz     isavn     isavx     isavv
         0         0         0         0
       xcg       ycg       zcg      sref      cref      bref    xlboat
   0.00000   0.00000   0.00000   12.5000    1.8000    0.0000    0.0000
    xdatum    ydatum    zdatum
   5.20000   0.00000   0.00000
     xfrnt     xback     zside      grav      dens      visc      disp
    -20.00     40.00     15.00   9.81000    1025.9    1.e-06       0.0
    xftab1    yftab1    zftab1    xftab2    yftab2    zftab2     itabf
    1.5000   -0.3000    0.0000    1.8000   -1.2000    0.0000         1
    xktab1    yktab1    zktab1    xktab2    yktab2    zktab2     itabk
    2.5000    0.1000    0.0000    2.7500   -0.4500    0.0000         1
    xrtab1    yrtab1    zrtab1    xrtab2    yrtab2    zrtab2     itabr
   -3.2500    0.0000    0.0000   -3.6000   -0.8750    0.0000         1
    jumpfr    fracfr    jumpkl    frackl    jumprd    fracrd
         2   0.50000         0   0.50000         2   0.50000
   iedgpts   iedgcps   iedgcpv
         0         0         0
      idm1      idm2      idm3     islv1     islv2
         0         0         0         0         0
    imeth1    icond1    iperm1    iblsz1    nblok1    itrmx1    resid1
         6         0         0         0         0         0 0.000E+00
    imeth2    icond2    iperm2    iblsz2    nblok2    itrmx2    resid2
         6         0         0         0         0         0 0.000E+00
    ivfshl    ivhlfs    ipfshl    ipfswk    iwkshd    iwkjmp
         1         1         0         0         0         0
    iwdiff    iupvwl    iradbc    limup1    limup2
         1         1         1         0         0
    iupvbc    ilagbc   xautowl    iordst    iordwl
         0         0   0.50000         0         0
  inrmzero  inrmfrsq     cnorm  iedgzero  iedgfrsq     cedge   inotopp
         2         3 4.0000E+0         2         3 4.0000E+0         1
    nonlin    ityyfs    ityymx    nfilty
         1         2         1         4
    tolyfs    tolymx    omegay    ffilty    xlamfs    xlammx    slopmx
  0.005000  0.010000     1.000       0.5      2.00      2.00   0.00000
    ifloat    itysnk    itytrm     icrew     isail
         1         1         0         2         2
    tolsnk    toltrm    omegas    omegat     xlams     xlamt
  0.000100  0.005000     1.000     1.000      1.00      1.00
    xcsail    ycsail    zcsail     wcrew    crewmn    crewmx
    0.0000    9.3969    0.0000      0.00    0.0000    0.0000
sail force model filename
none
)");
}

TEST_F(GeneralSection, DatumPairOnlyForItsFourIsavfValues) {
    typical_run();
    struct Row {
        std::int32_t isavf;
        bool datum;
        const char* isavf_record;
    };
    // The pair is expected for 2, 4, 102 and 104 and for no other value listed. The neighbours 1,
    // 3, 101 and 103 are there to catch a test for a range or for a value above some limit.
    const Row rows[] = {
        {0, false, "         1         0         1         1         1         1|"},
        {1, false, "         1         1         1         1         1         1|"},
        {2, true, "         1         2         1         1         1         1|"},
        {3, false, "         1         3         1         1         1         1|"},
        {4, true, "         1         4         1         1         1         1|"},
        {101, false, "         1       101         1         1         1         1|"},
        {102, true, "         1       102         1         1         1         1|"},
        {103, false, "         1       103         1         1         1         1|"},
        {104, true, "         1       104         1         1         1         1|"},
    };
    const std::string xfrnt_header = "     xfrnt     xback     zside      grav      dens      visc      disp|";
    for (const Row& row : rows) {
        SCOPED_TRACE("isavf " + std::to_string(row.isavf));
        store.iconst.isavf = row.isavf;
        std::vector<std::string> records = split_lines(write());
        // Stops this test before the indexes below are used; the highest is 13, reached when the
        // datum pair pushes the xfrnt header down from index 11.
        ASSERT_GE(records.size(), 14u);
        EXPECT_EQ(marked(records[6]), row.isavf_record);
        if (row.datum) {
            EXPECT_EQ(marked(records[11]), "    xdatum    ydatum    zdatum|");
            EXPECT_EQ(marked(records[12]), "   5.20000   0.00000   0.00000|");
            EXPECT_EQ(marked(records[13]), xfrnt_header);
        } else {
            EXPECT_EQ(marked(records[11]), xfrnt_header);
        }
    }
}

TEST_F(GeneralSection, CaseTitleTrimmedBlankTitleEmptyLine) {
    struct Row {
        std::string title;
        const char* record;
    };
    // Trailing blanks go and leading ones stay, so "  indented title  " loses only its last two
    // characters. The null record of the last row stands for the title itself, 255 characters that
    // must come out uncut.
    const Row rows[] = {
        {"", "|"},
        {std::string(255, ' '), "|"},
        {"  indented title  ", "  indented title|"},
        {std::string(255, 'T'), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("title \"" + row.title + "\"");
        store.cconst.title = row.title;
        EXPECT_EQ(record(3), row.record ? std::string(row.record) : row.title + "|");
        // The next header must follow at once: a blank title still takes up exactly one line, and
        // a long one does not run over into a second.
        EXPECT_EQ(record(4), "     nside     ixzfs     ileak     ivisc     intbt     idryn     iauto|");
    }
}

TEST_F(GeneralSection, ViscosityColumnIsTheSinglePrecisionProductWithoutDecimals) {
    typical_run();
    store.iconst.isavf = 0;  // record 12 is then the xfrnt..disp record
    struct Row {
        float visc;
        const char* columns_51_to_70;
    };
    // The number has six columns before the fixed "e-06". 1.19e-6 gives 1.19, written "1.", and
    // 1.0e-3 gives "1000.", which fits. 0.1 gives "100000.", seven characters, so the six columns
    // turn into asterisks while the "e-06" stays.
    const Row rows[] = {
        {1.19e-6f, "    1.e-06       0.0|"},
        {1.0e-3f, " 1000.e-06       0.0|"},
        {0.0f, "    0.e-06       0.0|"},
        // 2.5e-6 x 1.0e6 is 2.4999999 in double but exactly 2.5 in single
        // precision, which rounds up.
        {2.5e-6f, "    3.e-06       0.0|"},
        {-1.0e-6f, "   -1.e-06       0.0|"},
        {0.1f, "******e-06       0.0|"},
        // The product overflows to infinity.
        {1.0e30f, "******e-06       0.0|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.columns_51_to_70);
        store.rconst.visc = row.visc;
        std::string line = record(13);
        // 70 columns and the end marker. The assertion must come first, because substr throws when
        // its start lies beyond the end of the text.
        ASSERT_EQ(line.size(), 71u) << line;
        EXPECT_EQ(line.substr(50), row.columns_51_to_70);
    }
}

TEST_F(GeneralSection, ValuesTooWideForTheirFieldsAreAsterisks) {
    typical_run();
    store.iconst.isavf = 0;
    // A value fits when all its characters, sign and decimals included, take up ten columns or
    // fewer. 1000000.00000 needs 13 and 1000000000.0 needs 12, so both become asterisks;
    // -1234567.0 needs exactly 10 and is written, touching the field before it.
    store.rconst.grav = 1.0e6f;
    store.rconst.dens = 1.0e9f;
    store.rconst.disp = -1234567.0f;
    EXPECT_EQ(record(13), "    -20.00     40.00     15.00********************    1.e-06-1234567.0|");
    // Each of these exceeds its ten columns in another record: 123456.0000 has 11 characters,
    // -10000000.00 has 12 and 100000.0000 has 11. The fields beside them must stay readable and in
    // place.
    store.rconst.sref = 123456.0f;
    store.rconst.xfrnt = -1.0e7f;
    store.rconst.xftab1 = 1.0e5f;
    EXPECT_EQ(record(11), "   0.00000   0.00000   0.00000**********    1.8000    0.0000    0.0000|");
    EXPECT_EQ(record(13).substr(0, 10), "**********");
    EXPECT_EQ(record(15), "**********   -0.3000    0.0000    1.8000   -1.2000    0.0000         1|");
}

TEST_F(GeneralSection, TabPointsKeepZeroZAndTheConstantOne) {
    // A fresh store with the defaults only: every tab value is 0.0.
    std::vector<std::string> records = split_lines(write());
    ASSERT_GE(records.size(), 19u);
    // One text serves the three tab records because all the points are zero. The closing 1 is
    // expected even so: it does not depend on a tab point having been given.
    const std::string zero_tab = "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000         1|";
    EXPECT_EQ(marked(records[13]), "    xftab1    yftab1    zftab1    xftab2    yftab2    zftab2     itabf|");
    EXPECT_EQ(marked(records[14]), zero_tab);
    EXPECT_EQ(marked(records[15]), "    xktab1    yktab1    zktab1    xktab2    yktab2    zktab2     itabk|");
    EXPECT_EQ(marked(records[16]), zero_tab);
    EXPECT_EQ(marked(records[17]), "    xrtab1    yrtab1    zrtab1    xrtab2    yrtab2    zrtab2     itabr|");
    EXPECT_EQ(marked(records[18]), zero_tab);
    // The reference record with the defaults: xcg, ycg, zcg and the rest zero.
    EXPECT_EQ(marked(records[10]), "   0.00000   0.00000   0.00000    0.0000    0.0000    0.0000    0.0000|");
}

TEST_F(GeneralSection, ModesAsCorrectedByTheDefaults) {
    struct Row {
        std::int32_t nside, ileak;
        const char* modes;
        const char* nfilty;
        const char* ifloat;
    };
    // Values out of range are brought to the nearest mode: nside 0 becomes 1 and 3 becomes 2,
    // ileak 5 becomes 1 and -1 becomes 0. The corrected modes then decide the rest, nfilty 4 or 18
    // by the sides and ifloat 1 or 0 by ileak.
    const Row rows[] = {
        {1, 0, "         1         1         0        -1         1         0        -2|",
         "         1         2         1         4|", "         1         1         0         2         2|"},
        {2, 0, "         2         1         0        -1         1         0        -2|",
         "         1         2         1        18|", "         1         1         0         2         2|"},
        {2, 1, "         2         1         1        -1         1         0        -2|",
         "         1         2         1        18|", "         0         1         0         2         2|"},
        {0, 5, "         1         1         1        -1         1         0        -2|",
         "         1         2         1         4|", "         0         1         0         2         2|"},
        {3, -1, "         2         1         0        -1         1         0        -2|",
         "         1         2         1        18|", "         1         1         0         2         2|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("nside " + std::to_string(row.nside) + " ileak " + std::to_string(row.ileak));
        // Runs the defaults again over the store of the row before. The last row depends on this:
        // it follows a row whose ifloat is 0 and must show 1 again.
        prepare(row.nside, row.ileak);
        std::vector<std::string> records = split_lines(write());
        ASSERT_GE(records.size(), 45u);
        EXPECT_EQ(marked(records[4]), row.modes);
        EXPECT_EQ(marked(records[37]), "    nonlin    ityyfs    ityymx    nfilty|");
        EXPECT_EQ(marked(records[38]), row.nfilty);
        EXPECT_EQ(marked(records[41]), "    ifloat    itysnk    itytrm     icrew     isail|");
        EXPECT_EQ(marked(records[42]), row.ifloat);
    }
}

class SailCentre : public CaseFile {
protected:
    // The sail centre value record, the second to last record of GENERAL.
    std::string sail_record() {
        std::vector<std::string> records = split_lines(section(general_title));
        if (records.size() < 3) return "<no GENERAL section>";
        EXPECT_EQ(records[records.size() - 4],
                  "    xcsail    ycsail    zcsail     wcrew    crewmn    crewmx");
        // The value record is third from the end, in front of the two sail force model records.
        // Counting from the end keeps the helper independent of the datum pair: the section has 49
        // records without the pair and 51 with it.
        return marked(records[records.size() - 3]);
    }
};

TEST_F(SailCentre, YFollowsTheHeelOfTheFirstConditionOnly) {
    struct Row {
        float ycsail0, heel1, heel2;
        const char* record;
    };
    // The written y is ycsail0 x cos(heel of condition 1): 10 x cos(60) = 5.0000 and -2.5 x
    // cos(30) = -2.1651. The sign of the heel does not matter. The second heel differs from the
    // first in nearly every row, so using it instead would show: the first row would then give
    // 10.0000.
    const Row rows[] = {
        {10.0f, 20.0f, 0.0f, "    0.0000    9.3969    0.0000      0.00    0.0000    0.0000|"},
        {10.0f, 0.0f, 60.0f, "    0.0000   10.0000    0.0000      0.00    0.0000    0.0000|"},
        {10.0f, 60.0f, 0.0f, "    0.0000    5.0000    0.0000      0.00    0.0000    0.0000|"},
        {10.0f, -20.0f, 0.0f, "    0.0000    9.3969    0.0000      0.00    0.0000    0.0000|"},
        {10.0f, -60.0f, 20.0f, "    0.0000    5.0000    0.0000      0.00    0.0000    0.0000|"},
        {-2.5f, 30.0f, 0.0f, "    0.0000   -2.1651    0.0000      0.00    0.0000    0.0000|"},
        // cos of the single-precision right angle is -4.4e-8: a negative value
        // that rounds to zero is written without a sign.
        {10.0f, 90.0f, 0.0f, "    0.0000    0.0000    0.0000      0.00    0.0000    0.0000|"},
        {10.0f, 180.0f, 0.0f, "    0.0000  -10.0000    0.0000      0.00    0.0000    0.0000|"},
        {0.0f, 45.0f, 0.0f, "    0.0000    0.0000    0.0000      0.00    0.0000    0.0000|"},
        {1.0e6f, 0.0f, 0.0f, "    0.0000**********    0.0000      0.00    0.0000    0.0000|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("ycsail0 " + std::to_string(row.ycsail0) + " heel " + std::to_string(row.heel1));
        store.rconst.ycsail0 = row.ycsail0;
        set_condition(1, "r10000r01", 2.0f, row.heel1);
        set_condition(2, "r10080r01", 2.0f, row.heel2);
        // Fixes the run at two conditions, so that the first heel is chosen from a list that
        // really holds another one.
        set_count(2);
        EXPECT_EQ(sail_record(), row.record);
    }
}

TEST_F(SailCentre, XAndZAreWrittenAsStored) {
    store.rconst.xcsail = 1.25f;
    store.rconst.zcsail = -7.5f;
    // Only y turns with the heel: 4 x cos(60) = 2.0000, while x and z come out as 1.2500 and
    // -7.5000, their stored values.
    store.rconst.ycsail0 = 4.0f;
    set_condition(1, "r10000r01", 2.0f, 60.0f);
    set_count(1);
    EXPECT_EQ(sail_record(), "    1.2500    2.0000   -7.5000      0.00    0.0000    0.0000|");
}

TEST_F(GeneralSection, ExponentFieldsOfTheSolverAndSurfaceRecords) {
    // resid1/resid2 use the plain exponent form; cnorm/cedge the form with one
    // digit before the point and a one-digit exponent.
    struct Row {
        float resid, cnorm, cedge;
        bool notopp;
        const char* resid_record;
        const char* surface_record;
    };
    // 1.0e-5 is written 0.100E-04 in the plain form, while 0.1 is written 1.0000E-1 and 123456 is
    // written 1.2346E+5 in the other. With one exponent digit, 1.0e-10 and 1.0e10 have no room for
    // their exponent of ten and become asterisks. The negative residual fills its ten columns and
    // touches the integer before it.
    const Row rows[] = {
        {0.0f, 4.0f, 4.0f, true, "         6         0         0         0         0         0 0.000E+00|",
         "         2         3 4.0000E+0         2         3 4.0000E+0         1|"},
        {1.0e-5f, 0.1f, 123456.0f, true,
         "         6         0         0         0         0         0 0.100E-04|",
         "         2         3 1.0000E-1         2         3 1.2346E+5         1|"},
        {-0.001f, -0.5f, 0.0f, false, "         6         0         0         0         0         0-0.100E-02|",
         "         2         3-5.0000E-1         2         3 0.0000E+0         0|"},
        {123.456f, 1.0e-10f, 1.0e10f, true,
         "         6         0         0         0         0         0 0.123E+03|",
         "         2         3**********         2         3**********         1|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.surface_record);
        // Both solver records get the same residual, so one expected text serves the two checks
        // below.
        store.rconst.resid1 = row.resid;
        store.rconst.resid2 = row.resid;
        store.surfopts.cnorm = row.cnorm;
        store.surfopts.cedge = row.cedge;
        store.surfopts.lnotopp = row.notopp;
        std::vector<std::string> records = split_lines(write());
        ASSERT_GE(records.size(), 41u);
        EXPECT_EQ(marked(records[26]), row.resid_record);
        EXPECT_EQ(marked(records[28]), row.resid_record);
        EXPECT_EQ(marked(records[36]), row.surface_record);
        // The scale factor of the surface record reaches no other record.
        EXPECT_EQ(marked(records[34]), "         0         0   0.50000         0         0|");
        // This record follows the surface record. A factor of ten still in force would change its
        // plain decimal fields, showing for example 0.050000 in place of 0.005000.
        EXPECT_EQ(marked(records[40]),
                  "  0.005000  0.010000     1.000       0.5      2.00      2.00   0.00000|");
    }
}

// The first and third logicals are set and the second is left at its default, so the expected 1,
// 0, 1 also shows that each logical reaches its own column.
TEST_F(GeneralSection, EdgeCountsFollowTheirLogicals) {
    store.foilopts.ledgpts = true;
    store.foilopts.ledgcpv = true;
    EXPECT_EQ(record(23), "         1         0         1|");
}

// ---------------------------------------------------------------------------
// WEIGHTS and STRIPPING sections

class WeightsSection : public CaseFile {
protected:
    void typical_run() {
        RConst& r = store.rconst;
        // ymwlt has to be set before defdat, since the record takes its y from the item that
        // defdat fills. The other three items are assigned after the call, so nothing defdat
        // writes can replace them.
        r.ymwlt = 0.25f;
        defdat(store);  // copies ymwlt into the mwlt item
        // The values are weight, x, y and z. Naming the item's own zwght keeps the z it already
        // has, because assigning a braced list replaces every member.
        r.crew = {320.0f, 5.1f, 0.6f, r.crew.zwght};
        r.sail = {150.0f, 4.2f, 8.5f, r.sail.zwght};
        r.ball = {950.0f, 3.9f, -1.4f, r.ball.zwght};
    }
};

TEST_F(WeightsSection, TypicalItemsWithAllSixComponents) {
    typical_run();
    store.lconst = {true, true, true, true, true, true, false};
    std::string file = write();
    // Joining the two sections allows one expected text for both. The crew record is the longest:
    // its xmin and xmax both repeat the crew's x, 5.1000. The STRIPPING records come in another
    // order than the flags, with frud directly after hull.
    EXPECT_EQ(section_of(file, weights_title) + section_of(file, stripping_title),
              R"(WEIGHTS   INPUT DATA
 imwldsp imwlxcg imwlycg imwlzcg iswldsp iswlxcg iswlycg iswlzcg   icrew
       0       0       2       0       1       1       1       1       2
comp            wght     xwght     ywght     zwght      xmin      xmax
mwlt             0.0    0.0000    0.2500    0.0000
crew           320.0    5.1000    0.6000    0.0000    5.1000    5.1000
sail           150.0    4.2000    8.5000    0.0000
ball           950.0    3.9000   -1.4000    0.0000
STRIPPING INPUT DATA
comp        jcf  jff        cf        ff      tonc
hull          3    0   0.00000   1.04000   0.00000
frud          6    3   0.00000   0.00000   0.00000
keel          6    3   0.00000   0.00000   0.00000
rudr          6    3   0.00000   0.00000   0.00000
bulb          3    4   0.00000   0.00000   0.00000
wing          6    3   0.00000   0.00000   0.00000
)");
}

TEST_F(WeightsSection, SameWhateverTheComponentFlagsAndSpareNeverWritten) {
    typical_run();
    // The digits 777 occur in no other value of this fixture, so finding them anywhere in the
    // section would mean that the spare item had been written.
    store.rconst.spare = {777.0f, 77.0f, 7.0f, 0.7f};
    store.lconst = {true, true, true, true, true, true, true};
    std::string all = section(weights_title);
    store.lconst = {};
    std::string none = section(weights_title);
    EXPECT_EQ(all, none);
    EXPECT_EQ(all.find("777"), std::string::npos);
    std::vector<std::string> records = split_lines(all);
    ASSERT_EQ(records.size(), 8u);
    // A record has ten columns for the name and ten for each number: four numbers give 50 columns,
    // and the crew's two extra ones make 70.
    EXPECT_EQ(records[4].size(), 50u);
    EXPECT_EQ(records[5].size(), 70u);
    EXPECT_EQ(records[6].size(), 50u);
    EXPECT_EQ(records[7].size(), 50u);
}

TEST_F(WeightsSection, ZeroItemsAndOverwideValues) {
    // Fresh store: every item zero, still one record each.
    EXPECT_EQ(section(weights_title), R"(WEIGHTS   INPUT DATA
 imwldsp imwlxcg imwlycg imwlzcg iswldsp iswlxcg iswlycg iswlzcg   icrew
       0       0       2       0       1       1       1       1       2
comp            wght     xwght     ywght     zwght      xmin      xmax
mwlt             0.0    0.0000    0.0000    0.0000
crew             0.0    0.0000    0.0000    0.0000    0.0000    0.0000
sail             0.0    0.0000    0.0000    0.0000
ball             0.0    0.0000    0.0000    0.0000
)");
    // 123456789.0 and -12345.5000 each need 11 characters and become asterisks, and the x does so
    // three times because xmin and xmax repeat it. 0.00006 rounds up to 0.0001, while -0.00004
    // rounds to zero and loses its sign.
    store.rconst.crew = {123456789.0f, -12345.5f, 0.00006f, -0.00004f};
    store.rconst.ball = {-1234567.0f, 123456.0f, 0.0f, 0.0f};
    // The integer fields of this record are eight columns wide. Nine digits do not fit, nor do
    // eight digits with a minus sign, so the first and the last field become asterisks.
    store.iconst.icrew = 123456789;
    store.iconst.imwldsp = -12345678;
    std::vector<std::string> records = split_lines(section(weights_title));
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(marked(records[2]), "********       0       2       0       1       1       1       1********|");
    EXPECT_EQ(marked(records[5]), "crew      ********************    0.0001    0.0000********************|");
    EXPECT_EQ(marked(records[7]), "ball      -1234567.0**********    0.0000    0.0000|");
}

TEST_F(WeightsSection, StrippingListsPresentComponentsInItsOwnOrder) {
    const std::string header = "STRIPPING INPUT DATA\ncomp        jcf  jff        cf        ff      tonc\n";
    const std::string hull = "hull          3    0   0.00000   1.04000   0.00000\n";
    const std::string frud = "frud          6    3   0.00000   0.00000   0.00000\n";
    const std::string keel = "keel          6    3   0.00000   0.00000   0.00000\n";
    const std::string rudr = "rudr          6    3   0.00000   0.00000   0.00000\n";
    const std::string bulb = "bulb          3    4   0.00000   0.00000   0.00000\n";
    const std::string wing = "wing          6    3   0.00000   0.00000   0.00000\n";
    struct Row {
        LConst flags;  // hull, keel, bulb, wing, frud, rudr, surf
        std::string records;
    };
    // The second row has the surface alone and expects no record, because it has no place in this
    // section. The mixed rows give the expected records in file order, not flag order: hull, bulb
    // and rudr are set, and hull, rudr, bulb must come out.
    const Row rows[] = {
        {{false, false, false, false, false, false, false}, ""},
        {{false, false, false, false, false, false, true}, ""},
        {{false, true, false, false, true, false, false}, frud + keel},
        {{true, false, true, false, false, true, true}, hull + rudr + bulb},
        {{false, false, false, true, false, false, false}, wing},
        {{true, true, true, true, true, true, true}, hull + frud + keel + rudr + bulb + wing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.records);
        store.lconst = row.flags;
        std::string file = write();
        EXPECT_EQ(section_of(file, stripping_title), header + row.records);
        // The NETWORK title follows the last STRIPPING record at once.
        EXPECT_NE(file.find(header + row.records + std::string(network_title) + "\n"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// NETWORK section

class NetworkSection : public CaseFile {
protected:
    void typical_run() {
        store.lconst = {true, true, true, false, false, true, true};
        // The component integers are taken from the store and are not a running count: with wing
        // and frud absent, rudr follows bulb but must still carry 5 and not 4.
        store.iconst.icmphl = 1;
        store.iconst.icmpkl = 2;
        store.iconst.icmpbl = 3;
        store.iconst.icmprd = 5;
        CConst& c = store.cconst;
        c.netdir = "/data/nets";
        c.nethl = "hull.net";
        c.netkl = "klbl.net";
        c.netbl = "blkl.net";
        c.netrd = "rudr.net";
        c.netfs = "surf.net";
    }

    // Gives each component its own integer and file name, so that an exchange of two components
    // shows. The integers do not follow the order of the file: frud has 6 and comes before rudr
    // with 5, and wing with 4 comes after both.
    void all_seven() {
        store.lconst = {true, true, true, true, true, true, true};
        IConst& i = store.iconst;
        i.icmphl = 1;
        i.icmpkl = 2;
        i.icmpbl = 3;
        i.icmpwg = 4;
        i.icmpfr = 6;
        i.icmprd = 5;
        CConst& c = store.cconst;
        c.netdir = "/data/nets";
        c.nethl = "hull.net";
        c.netkl = "keel.net";
        c.netbl = "bulb.net";
        c.netwg = "wing.net";
        c.netfr = "frud.net";
        c.netrd = "rudr.net";
        c.netfs = "surf.net";
    }

    // The component record that follows the given network file name.
    std::string component_record(std::string_view file_name) {
        std::vector<std::string> records = split_lines(section(network_title));
        // The first five records are headers; from index 5 on, a file name and its component
        // record take turns. The bound k + 1 keeps the record after a name inside the list. Names
        // are compared as written, so a blank one is better reached by its index.
        for (std::size_t k = 5; k + 1 < records.size(); k += 2)
            if (records[k] == file_name) return marked(records[k + 1]);
        return "<no component " + std::string(file_name) + ">";
    }
};

// The expected start of the section. It contains the directory "/data/nets", so a test that uses
// it must have set netdir to that text.
const char* const network_header = R"(NETWORK   INPUT DATA FOR NONLINEAR VELKOR
network database directory
/data/nets
network database filename and ..
comp       imax jmax  (auxilliary inputs)
)";

TEST_F(NetworkSection, TypicalRunWithoutWingAndFrud) {
    typical_run();
    // The components show three kinds of record: hull with six reals, bulb with three more
    // integers, and keel and rudr with reals only where there are any to write. The surface takes
    // part in this section and has the integer 0.
    EXPECT_EQ(section(network_title), R"(NETWORK   INPUT DATA FOR NONLINEAR VELKOR
network database directory
/data/nets
network database filename and ..
comp       imax jmax  (auxilliary inputs)
hull.net
hull     1   21   11   3.00000   1.00000   0.62500   0.62500   1.10000   1.10000
klbl.net
keel     2   11   11
blkl.net
bulb     3   15   13   15    7    7
rudr.net
rudr     5   11   11   0.50000   1.50000
surf.net
surf     0   21   21
)");
}

TEST_F(NetworkSection, FollowUpRunWritesZeroComponentIntegers) {
    // The defaults run first and typical_run then stores the integers 1, 2, 3 and 5. The zeros in
    // the expected text therefore come from the writer, which looks at ileak, and not from the
    // store.
    prepare(1, 1);
    typical_run();
    EXPECT_EQ(section(network_title), std::string(network_header) + R"(hull.net
hull     0   21   11   3.00000   1.00000   0.62500   0.62500   1.10000   1.10000
klbl.net
keel     0   11   11
blkl.net
bulb     0   15   13   15    7    7
rudr.net
rudr     0   11   11   0.50000   1.50000
surf.net
surf     0   21   21
)");
}

TEST_F(NetworkSection, OnlyAnIleakOfExactlyOneZeroesTheComponentIntegers) {
    typical_run();
    // Set directly and not through prepare, which would correct the value to 0 or 1 before the
    // writer saw it.
    store.iconst.ileak = 2;  // not a value the defaults leave, but not 1 either
    EXPECT_EQ(component_record("klbl.net"), "keel     2   11   11|");
    store.iconst.ileak = -1;
    EXPECT_EQ(component_record("klbl.net"), "keel     2   11   11|");
}

TEST_F(NetworkSection, KeelWithOnlyANegativeThirdReal) {
    typical_run();
    // A present third real forces the two before it to be written, here as zeros, because a reader
    // can tell the reals apart only by their position.
    store.rconst.klaux3 = -0.2f;
    EXPECT_EQ(component_record("klbl.net"), "keel     2   11   11   0.00000   0.00000  -0.20000|");
}

TEST_F(NetworkSection, NoComponentGivesTheFiveHeaderRecords) {
    store.cconst.netdir = "/data/nets";
    store.cconst.nethl = "hull.net";  // a name without its flag is not written
    std::string file = write();
    EXPECT_EQ(section_of(file, network_title), network_header);
    // With no component written, the next section's title must come straight after the column
    // header.
    EXPECT_NE(file.find(std::string(network_header) + std::string(iteration_title) + "\n"), std::string::npos);
}

TEST_F(NetworkSection, AllSevenInNetworkOrder) {
    all_seven();
    // This order is the section's own: bulb comes before frud, and wing stands after rudr. The
    // STRIPPING section lists the same components differently, so the two orders must not be
    // merged into one.
    EXPECT_EQ(section(network_title), std::string(network_header) + R"(hull.net
hull     1   21   11   3.00000   1.00000   0.62500   0.62500   1.10000   1.10000
keel.net
keel     2   11   11
bulb.net
bulb     3   15   13   15    7    7
frud.net
frud     6   11   11   0.50000   1.50000
rudr.net
rudr     5   11   11   0.50000   1.50000
wing.net
wing     4   11   11
surf.net
surf     0   21   21
)");
}

TEST_F(NetworkSection, BlankNamesGiveEmptyLines) {
    all_seven();
    store.cconst.netdir = "";
    store.cconst.netkl = "";
    store.cconst.netfs = std::string(255, ' ');
    std::vector<std::string> records = split_lines(section(network_title));
    // Five headers and two records for each of seven components make 19. The name of component n,
    // from 0, is at index 5 + 2n: 7 for keel and 17 for the surface.
    ASSERT_EQ(records.size(), 19u);
    EXPECT_EQ(marked(records[2]), "|");
    EXPECT_EQ(marked(records[7]), "|");
    EXPECT_EQ(marked(records[8]), "keel     2   11   11|");
    EXPECT_EQ(marked(records[17]), "|");
    EXPECT_EQ(marked(records[18]), "surf     0   21   21|");
}

TEST_F(NetworkSection, WideNamesAndIntegers) {
    all_seven();
    // 1 + 253 + 1 = 255 characters, ending in a different letter so that losing the last one would
    // be seen.
    std::string long_dir = cat({"/", std::string(253, 'd'), "x"});
    store.cconst.netdir = long_dir;
    store.cconst.nethl = "  hull net.v2";
    // The integer fields are five columns wide. -12345 and 100000 need six characters and become
    // asterisks, while -1234 fills its five and touches the name field.
    store.iconst.icmpbl = -12345;
    store.iconst.ibulb5 = 100000;
    store.iconst.imaxhl = -1234;
    std::vector<std::string> records = split_lines(section(network_title));
    ASSERT_EQ(records.size(), 19u);
    EXPECT_EQ(records[2], long_dir);
    EXPECT_EQ(marked(records[5]), "  hull net.v2|");
    EXPECT_EQ(marked(records[6]),
              "hull     1-1234   11   3.00000   1.00000   0.62500   0.62500   1.10000   1.10000|");
    EXPECT_EQ(marked(records[10]), "bulb *****   15   13   15    7*****|");
}

TEST_F(NetworkSection, AuxiliaryRealsUpToTheLastPresentOne) {
    all_seven();
    // The two values lie on either side of the limit: 1.0e-6 must count as present and 9.0e-7 as
    // absent. With five decimals a real of 1.0e-6 is still written as 0.00000, so only the number
    // of fields shows that it was counted.
    const float above = 1.0e-6f;
    const float at = 9.0e-7f;
    struct Row {
        const char* what;
        float a1, a2, a3, a4;  // a4 used by frud only
        const char* keel;
        const char* rudr;
        const char* frud;
    };
    // The pair counts when both members are above the threshold, so a negative member makes it
    // absent. The third real, and for frud the fourth, count by their size whatever their sign.
    // Everything up to the last one present is written as stored: with -0.5, 0, 0 and 0.75, frud
    // shows all four, although its pair alone would have been left out.
    const Row rows[] = {
        {"all zero", 0.0f, 0.0f, 0.0f, 0.0f, "keel     2   11   11|", "rudr     5   11   11|",
         "frud     6   11   11|"},
        {"pair only", 0.5f, 1.5f, 0.0f, 0.0f, "keel     2   11   11   0.50000   1.50000|",
         "rudr     5   11   11   0.50000   1.50000|", "frud     6   11   11   0.50000   1.50000|"},
        {"third negative, pair zero", 0.0f, 0.0f, -0.2f, 0.0f,
         "keel     2   11   11   0.00000   0.00000  -0.20000|",
         "rudr     5   11   11   0.00000   0.00000  -0.20000|",
         "frud     6   11   11   0.00000   0.00000  -0.20000|"},
        {"pair with a negative member", 0.5f, -1.0f, 0.0f, 0.0f, "keel     2   11   11|",
         "rudr     5   11   11|", "frud     6   11   11|"},
        {"pair member equal to the threshold", at, 1.0f, 0.0f, 0.0f, "keel     2   11   11|",
         "rudr     5   11   11|", "frud     6   11   11|"},
        {"pair just above the threshold", above, above, 0.0f, 0.0f,
         "keel     2   11   11   0.00000   0.00000|", "rudr     5   11   11   0.00000   0.00000|",
         "frud     6   11   11   0.00000   0.00000|"},
        {"third equal to the threshold", 0.5f, 1.5f, at, 0.0f, "keel     2   11   11   0.50000   1.50000|",
         "rudr     5   11   11   0.50000   1.50000|", "frud     6   11   11   0.50000   1.50000|"},
        {"third just below minus the threshold", 0.5f, 1.5f, -above, 0.0f,
         "keel     2   11   11   0.50000   1.50000   0.00000|",
         "rudr     5   11   11   0.50000   1.50000   0.00000|",
         "frud     6   11   11   0.50000   1.50000   0.00000|"},
        {"fourth just above the threshold", 0.5f, 1.5f, 0.0f, above,
         "keel     2   11   11   0.50000   1.50000|", "rudr     5   11   11   0.50000   1.50000|",
         "frud     6   11   11   0.50000   1.50000   0.00000   0.00000|"},
        {"fourth equal to the threshold", 0.5f, 1.5f, 0.0f, at, "keel     2   11   11   0.50000   1.50000|",
         "rudr     5   11   11   0.50000   1.50000|", "frud     6   11   11   0.50000   1.50000|"},
        {"fourth alone, pair absent", -0.5f, 0.0f, 0.0f, 0.75f, "keel     2   11   11|",
         "rudr     5   11   11|", "frud     6   11   11  -0.50000   0.00000   0.00000   0.75000|"},
        {"third and fourth", 0.5f, 1.5f, 0.25f, -0.3f, "keel     2   11   11   0.50000   1.50000   0.25000|",
         "rudr     5   11   11   0.50000   1.50000   0.25000|",
         "frud     6   11   11   0.50000   1.50000   0.25000  -0.30000|"},
        {"not-a-number later reals", 0.5f, 1.5f, not_a_number, not_a_number,
         "keel     2   11   11   0.50000   1.50000|", "rudr     5   11   11   0.50000   1.50000|",
         "frud     6   11   11   0.50000   1.50000|"},
        {"not-a-number in the pair", not_a_number, 1.5f, 0.0f, 0.0f, "keel     2   11   11|",
         "rudr     5   11   11|", "frud     6   11   11|"},
        {"pair too wide", 12345.6f, 2.0f, 0.0f, 0.0f, "keel     2   11   11**********   2.00000|",
         "rudr     5   11   11**********   2.00000|", "frud     6   11   11**********   2.00000|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RConst& r = store.rconst;
        // Keel, rudr and frud get the same three reals, so a difference between their records can
        // come only from the fourth, which frud alone has. Every row sets all four, so nothing
        // remains from the row before.
        r.klaux1 = r.rdaux1 = r.fraux1 = row.a1;
        r.klaux2 = r.rdaux2 = r.fraux2 = row.a2;
        r.klaux3 = r.rdaux3 = r.fraux3 = row.a3;
        r.fraux4 = row.a4;
        std::vector<std::string> records = split_lines(section(network_title));
        ASSERT_EQ(records.size(), 19u);
        // The component records for keel, frud and rudr are at 8, 12 and 14, each one after its
        // file name; bulb takes 9 and 10.
        EXPECT_EQ(marked(records[8]), row.keel);
        EXPECT_EQ(marked(records[12]), row.frud);
        EXPECT_EQ(marked(records[14]), row.rudr);
    }
}

TEST_F(NetworkSection, HullRecordAlwaysCarriesSixReals) {
    all_seven();
    // A zero and a negative value would make the pair absent for keel, frud and rudr. The hull
    // must write both, and after them the four reals the defaults gave it.
    store.rconst.hlaux1 = 0.0f;
    store.rconst.hlaux2 = -2.5f;
    EXPECT_EQ(component_record("hull.net"),
              "hull     1   21   11   0.00000  -2.50000   0.62500   0.62500   1.10000   1.10000|");
}

// ---------------------------------------------------------------------------
// ITERATION and DATASET sections

class IterationDataset : public CaseFile {
protected:
    void typical_run() {
        store.run.datdir = "../ku";
        store.run.rstdir = "/data/restart";
        set_condition(1, "ku050", 2.57221f);
        set_condition(2, "ku060", 3.08665f);
        set_count(2);
    }

    // The restart record: the fifth record of the DATASET section.
    std::string restart_record() {
        std::vector<std::string> records = split_lines(section(dataset_title));
        if (records.size() < 5) return "<short DATASET section>";
        // Confirms that the record read next really is the one under this header. The check does
        // not stop the helper, so the record is returned and compared as well.
        EXPECT_EQ(records[3], "quorin restart directory");
        return marked(records[4]);
    }
};

// The stages hold 1 + 19 + 10 + 20 + 40 = 90 iterates. The three relaxation columns carry the same
// factor, which is 1 for the first two stages and then halves with each stage. iforce is 1 in the
// first stage alone.
const char* const five_stages = R"(ITERATION INPUT DATA FOR NONLINEAR VELKOR
iterates  iforce    tolyfs    omegay    tolsnk    omegas    toltrm    omegat
       1       1  0.005000  1.000000  0.000100  1.000000  0.005000  1.000000
      19       0  0.005000  1.000000  0.000100  1.000000  0.005000  1.000000
      10       0  0.005000  0.500000  0.000100  0.500000  0.005000  0.500000
      20       0  0.005000  0.250000  0.000100  0.250000  0.005000  0.250000
      40       0  0.005000  0.125000  0.000100  0.125000  0.005000  0.125000
)";

// The schedule of a follow-up run is one iterate with all three relaxation factors zero; its
// tolerances come from the store as in the longer schedule.
const char* const single_stage = R"(ITERATION INPUT DATA FOR NONLINEAR VELKOR
iterates  iforce    tolyfs    omegay    tolsnk    omegas    toltrm    omegat
       1       1  0.005000  0.000000  0.000100  0.000000  0.005000  0.000000
)";

TEST_F(IterationDataset, BaseRunFiveStagesAndTwoConditions) {
    typical_run();
    std::string file = write("ku");
    std::size_t start = file.find(std::string(iteration_title) + "\n");
    // Must stop the test if the title is missing, because substr would throw when given npos.
    ASSERT_NE(start, std::string::npos);
    // Compares from the title to the end of the file, so the text also shows that nothing follows
    // the last condition. The restart record joins "/data/restart" and the end of "../ku" to
    // "/data/restart/ku".
    EXPECT_EQ(file.substr(start), std::string(five_stages) + R"(DATASET   INPUT DATA FOR NONLINEAR VELKOR
quorin dataset directory
../ku
quorin restart directory
/data/restart/ku
quorin dataset filename and quorin restart filename and ..
     speed      heel       yaw     dkeel     drudr      sink      trim
ku050
   2.57221   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
ku060
   3.08665   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
)");
}

TEST_F(IterationDataset, FollowUpRunSingleStageAndNoRestart) {
    prepare(2, 1);
    store.run.datdir = "../nu";
    store.run.rstdir = "none";
    // The two names are stored as a single text and written as a single record; the writer is
    // given no separate restart name.
    set_condition(1, "nu050 ku050", 2.57221f);
    set_count(1);
    std::string file = write("nu");
    EXPECT_EQ(section_of(file, iteration_title), single_stage);
    // The restart directory "none" is written by itself, without the end of the dataset directory
    // that other restart directories receive.
    EXPECT_EQ(section_of(file, dataset_title), R"(DATASET   INPUT DATA FOR NONLINEAR VELKOR
quorin dataset directory
../nu
quorin restart directory
none
quorin dataset filename and quorin restart filename and ..
     speed      heel       yaw     dkeel     drudr      sink      trim
nu050 ku050
   2.57221   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000
)");
}

// The schedule is the run's kind (ileak), whatever its name says.
TEST_F(IterationDataset, ScheduleFollowsTheRunsKind) {
    typical_run();
    struct Row {
        std::int32_t ileak;
        std::string run;
        const char* iteration;
    };
    // Each name is paired with a schedule and then, where it can be, with the other one: "r10r01"
    // and "w10r01" must both give five stages when ileak is 0 and a single stage when it is 1.
    const Row rows[] = {
        {0, "ku", five_stages}, {0, "r10r01", five_stages}, {0, "w10r01", five_stages},
        {1, "nu", single_stage}, {1, "w10r01", single_stage}, {1, "r10r01", single_stage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("ileak " + std::to_string(row.ileak) + " run \"" + row.run + "\"");
        store.iconst.ileak = row.ileak;
        EXPECT_EQ(section(iteration_title, row.run), row.iteration);
    }
}

TEST_F(IterationDataset, StagesTakeTheStoresTolerancesAndNotItsRelaxation) {
    typical_run();
    RConst& r = store.rconst;
    r.tolyfs = 0.002f;
    r.tolsnk = 0.0003f;
    r.toltrm = 0.125f;
    // None of these three factors may appear in the schedule: 0.7, 0.3 and 0 would be visible at
    // once beside the fixed 1, 0.5, 0.25 and 0.125. They belong to the GENERAL section, while the
    // tolerances above serve both.
    r.omegay = 0.7f;
    r.omegas = 0.3f;
    r.omegat = 0.0f;
    EXPECT_EQ(section(iteration_title, "r10r01"), R"(ITERATION INPUT DATA FOR NONLINEAR VELKOR
iterates  iforce    tolyfs    omegay    tolsnk    omegas    toltrm    omegat
       1       1  0.002000  1.000000  0.000300  1.000000  0.125000  1.000000
      19       0  0.002000  1.000000  0.000300  1.000000  0.125000  1.000000
      10       0  0.002000  0.500000  0.000300  0.500000  0.125000  0.500000
      20       0  0.002000  0.250000  0.000300  0.250000  0.125000  0.250000
      40       0  0.002000  0.125000  0.000300  0.125000  0.125000  0.125000
)");
    r.tolyfs = 1234.0f;  // too wide for 10 columns with 6 decimals
    // Rounds to zero at six decimals and must then be written without a minus sign.
    r.tolsnk = -0.0000004f;
    store.iconst.ileak = 1;
    EXPECT_EQ(section(iteration_title, "nu"), R"(ITERATION INPUT DATA FOR NONLINEAR VELKOR
iterates  iforce    tolyfs    omegay    tolsnk    omegas    toltrm    omegat
       1       1**********  0.000000  0.000000  0.000000  0.125000  0.000000
)");
}

TEST_F(IterationDataset, RestartRecord) {
    typical_run();
    struct Row {
        std::string restart, dataset;
        std::string record;
    };
    // The dataset directory loses its first two characters and the rest is joined on as it is:
    // "../ku" adds "/ku" and "./ku" adds "ku", which is why that row's restart directory ends in a
    // slash. ".." has nothing left to add. Only the exact text "none", after trailing blanks are
    // cut, is kept alone; "None" and " none" are treated as directories. The longest record has
    // 255 + 253 = 508 characters.
    const Row rows[] = {
        {"none", "../ku", "none|"},
        {cat({"none", std::string(251, ' ')}), "../ku", "none|"},
        {"None", "../ku", "None/ku|"},
        {" none", "../ku", " none/ku|"},
        {"nonex", "../ku", "nonex/ku|"},
        {"non", "../ku", "non/ku|"},
        {"/data/restart", "../ku", "/data/restart/ku|"},
        {"/data/restart/", "./ku", "/data/restart/ku|"},
        {"", "../ku", "/ku|"},
        {"/data/restart", "../r10r01  ", "/data/restart/r10r01|"},
        {"/data/rs\t", "../ku", "/data/rs\t/ku|"},  // only blanks are trimmed
        {"/data/restart", "..", "/data/restart|"},
        // A dataset directory shorter than two characters adds nothing.
        {"/data/restart", ".", "/data/restart|"},
        {"/data/restart", "", "/data/restart|"},
        {"", "", "|"},
        // The longest record: both fields full.
        {std::string(255, 'r'), cat({"../", std::string(252, 'd')}),
         cat({std::string(255, 'r'), "/", std::string(252, 'd'), "|"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("restart \"" + row.restart + "\" dataset \"" + row.dataset + "\"");
        store.run.rstdir = row.restart;
        store.run.datdir = row.dataset;
        EXPECT_EQ(restart_record(), row.record);
    }
}

TEST_F(IterationDataset, DatasetDirectoryTrimmed) {
    typical_run();
    store.run.datdir = "../ku   ";
    std::vector<std::string> records = split_lines(section(dataset_title));
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[1], "quorin dataset directory");
    EXPECT_EQ(marked(records[2]), "../ku|");
    // An empty directory must still take up its line, or the headers and values below it would
    // move up by one record.
    store.run.datdir = "";
    records = split_lines(section(dataset_title));
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(marked(records[2]), "|");
}

TEST_F(IterationDataset, NoConditionsEndTheFileAfterTheColumnHeader) {
    typical_run();
    const std::string ending =
        "quorin dataset filename and quorin restart filename and ..\n"
        "     speed      heel       yaw     dkeel     drudr      sink      trim\n";
    // typical_run has stored two conditions; this removes both, so the file must stop after the
    // two header records.
    set_count(0);
    std::string file = write("ku");
    // Without this a file shorter than the ending would make the unsigned difference below wrap
    // round to a huge start position.
    ASSERT_GE(file.size(), ending.size());
    EXPECT_EQ(file.substr(file.size() - ending.size()), ending);
}

TEST_F(IterationDataset, EveryConditionTwoRecords) {
    typical_run();
    // Ten conditions, then seven of them.
    for (std::int32_t j = 1; j <= 10; ++j)
        set_condition(j, cat({"r10", std::to_string(j), "0r01"}), 2.0f + 0.5f * static_cast<float>(j), 10.0f,
                      static_cast<float>(j), -2.0f, 1.5f);
    // Shrinking the list drops conditions 8 to 10 from its end, so the file must not mention them.
    set_count(7);
    std::vector<std::string> records = split_lines(section(dataset_title));
    // Seven records come before the conditions, and each condition adds a name and a value record.
    // Condition j has its name at index 7 + 2(j - 1): 7 for the first and 19 for the seventh,
    // whose speed is 2.0 + 0.5 x 7 = 5.5.
    ASSERT_EQ(records.size(), 7u + 14u);
    EXPECT_EQ(records[7], "r1010r01");
    EXPECT_EQ(marked(records[8]), "   2.50000  10.00000   1.00000  -2.00000   1.50000   0.00000   0.00000|");
    EXPECT_EQ(records[19], "r1070r01");
    EXPECT_EQ(marked(records[20]), "   5.50000  10.00000   7.00000  -2.00000   1.50000   0.00000   0.00000|");
}

TEST_F(IterationDataset, ConditionNamesAndValuesAsStored) {
    typical_run();
    // With five decimals in ten columns, 123456.00000 and -1234.50000 are too long, at 12 and 11
    // characters, while 1234.50000 fits exactly. The last value rounds to zero and loses its sign.
    set_condition(1, "nu050r01 r10050r01", 123456.0f, -10.0f, -1234.5f, 1234.5f, -0.000001f);
    // An empty name must still give its own line, since names and values are told apart only by
    // their turn.
    set_condition(2, "", 2.57221f);
    set_condition(3, "  lead", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    // sink and trim are set after set_condition, which zeroes them. 12.3456789 is rounded to
    // 12.34568 in the file.
    condition(3).sink = -0.25f;
    condition(3).trim = 12.3456789f;
    set_count(3);
    std::vector<std::string> records = split_lines(section(dataset_title));
    ASSERT_EQ(records.size(), 13u);
    EXPECT_EQ(marked(records[7]), "nu050r01 r10050r01|");
    EXPECT_EQ(marked(records[8]), "********** -10.00000**********1234.50000   0.00000   0.00000   0.00000|");
    EXPECT_EQ(marked(records[9]), "|");
    EXPECT_EQ(marked(records[10]), "   2.57221   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000|");
    EXPECT_EQ(marked(records[11]), "  lead|");
    EXPECT_EQ(marked(records[12]), "   0.50000   0.00000   0.00000   0.00000   0.00000  -0.25000  12.34568|");
}

}  // namespace
}  // namespace casegen::testing
