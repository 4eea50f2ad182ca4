// The case generation driver, run in-process in a scratch directory: the
// files of the planned runs and the job list that names them, what each
// run's files say about its conditions, modes, directories and networks,
// and what a failing deck or a rerun leaves behind. Which runs a matrix and
// the component flags give, and their names, are the run plan's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/casegen.hpp"
#include "plan/run_names.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// What a case input file tells about its run.
struct CaseFile {
    // Both modes stay at -99 when the mode heading or the record after it is absent, a value that
    // matches no expectation below.
    int nside = -99;
    int ileak = -99;
    std::string dataset_directory;
    std::string restart_record;
    Lines names;                // condition name records
    Lines values;               // condition value records
    Lines networks;             // "<network file name> <component>" per present component
};

// Matches whole lines, blanks included, and returns the first hit. A missing line is recorded as a
// test failure without stopping the test; the result is then lines.size(), so callers must check
// the bound before they index.
std::size_t index_of(const Lines& lines, const std::string& line) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == line) return k;
    ADD_FAILURE() << "no line \"" << line << "\"";
    return lines.size();
}

// Finds each part by its heading line, not by a line number, so sections may change length without
// breaking the tests. A heading that is missing leaves its fields at their defaults, next to the
// failure index_of records.
CaseFile read_case_file(const std::filesystem::path& file) {
    Lines lines = split_lines(read_file(file));
    CaseFile c;
    std::size_t k = index_of(lines, "     nside     ixzfs     ileak     ivisc     intbt     idryn     iauto");
    if (k + 1 < lines.size()) {
        // The record follows the order of the heading: ixzfs is read just to step over it and
        // reach ileak, the third number.
        std::istringstream record(lines[k + 1]);
        int ixzfs = 0;
        record >> c.nside >> ixzfs >> c.ileak;
    }
    k = index_of(lines, "comp       imax jmax  (auxilliary inputs)");
    std::size_t end = index_of(lines, "ITERATION INPUT DATA FOR NONLINEAR VELKOR");
    // Each component takes two lines: its network file name, then a record that starts with the
    // four-letter component. "hull.net" and "hull ..." become "hull.net hull". The bound k + 1 <
    // end keeps both lines of a pair inside the section.
    for (k = k + 1; k + 1 < end; k += 2) c.networks.push_back(lines[k] + " " + lines[k + 1].substr(0, 4));
    k = index_of(lines, "quorin dataset directory");
    if (k + 1 < lines.size()) c.dataset_directory = lines[k + 1];
    k = index_of(lines, "quorin restart directory");
    if (k + 1 < lines.size()) c.restart_record = lines[k + 1];
    k = index_of(lines, "     speed      heel       yaw     dkeel     drudr      sink      trim");
    // Conditions run in pairs of lines to the end of the file, name first. A name without its
    // values gets "<missing>", so the comparison fails visibly instead of reading past the last
    // line.
    for (k = k + 1; k < lines.size(); k += 2) {
        c.names.push_back(lines[k]);
        c.values.push_back(k + 1 < lines.size() ? lines[k + 1] : "<missing>");
    }
    return c;
}

// Builds the whole expected .clt file, so a test that compares against it also checks the fixed
// captions and that nothing follows the last name.
Lines collection_file(const std::string& run, const std::string& directory, const Lines& names) {
    Lines lines = {"collected sink/trim/force/moment results filename (.fm)",
                   run,
                   "directory where individual .fm files reside",
                   directory,
                   "iteration of interest (0 for last)",
                   "0",
                   "individual .fm filenames"};
    lines.insert(lines.end(), names.begin(), names.end());
    return lines;
}

// The order of the runs counts: the list has one command line per run, in the order given, after
// two fixed lines.
Lines job_list(const Lines& runs) {
    Lines lines = {"#! /bin/csh", "#"};
    for (const std::string& run : runs) lines.push_back("velkor-and-quorin.exec " + run);
    return lines;
}

Lines job_list_of(const std::filesystem::path& dir) { return split_lines(read_file(dir / "sample.qjob")); }

// Speeds as the case input file shows them: knots x 0.514441 in single
// precision, 5 decimals.
const std::map<int, std::string> metres_per_second = {
    {0, "0.00000"},  {4, "2.05776"},  {6, "3.08665"},  {8, "4.11553"},  {9, "4.62997"},
    {10, "5.14441"}, {11, "5.65885"}, {12, "6.17329"}, {14, "7.20217"}, {16, "8.23106"}};

// The speed comes in as finished text, so the expected rounding is spelled out in the test and not
// recomputed. The last two columns are sink and trim, zero in each condition tested here. Seven
// columns of ten make 70 characters for these values, well within the buffer.
std::string value_record(const std::string& speed, double heel, double yaw, double dkeel, double drudr) {
    char text[128];
    std::snprintf(text, sizeof text, "%10s%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f", speed.c_str(), heel, yaw, dkeel,
                  drudr, 0.0, 0.0);
    return text;
}

Lines deck_lines(const std::string& deck) { return split_lines(deck); }

// The restart directory is the deck's last line, so replacing that one leaves every other value as
// it was.
std::string with_restart(const std::string& restart) {
    Lines lines = deck_lines(study_b_deck());
    lines.back() = restart;
    return join_lines(lines);
}

// Appends a set to group g of a custom matrix.
void add_set(CaseMatrix& m, std::int32_t g, float heel, const std::vector<float>& speeds, float yaw = 0.0f,
             float dkeel = 0.0f, float drudr = 0.0f) {
    // Groups, sets and conditions count from 1, while heelg and nset are plain arrays from 0,
    // hence g - 1. Heel belongs to the group: a second call for the same group with another heel
    // changes it for the earlier sets too.
    m.heelg[g - 1] = heel;
    // Raising the group's set count first gives the new set its number, which ncond and the
    // condition values are then stored under.
    std::int32_t s = ++m.nset[g - 1];
    m.ncond(s, g) = static_cast<std::int32_t>(speeds.size());
    for (std::int32_t c = 1; c <= m.ncond(s, g); ++c) {
        m.speedm(c, s, g) = speeds[static_cast<std::size_t>(c - 1)];
        m.yawm(c, s, g) = yaw;
        m.dkeelm(c, s, g) = dkeel;
        m.drudrm(c, s, g) = drudr;
    }
}

// One group at heel 0 with one set of one condition at 6 knots.
std::unique_ptr<CaseMatrix> one_set_matrix() {
    auto m = empty_matrix();
    add_set(*m, 1, 0.0f, {6.0f});
    return m;
}

std::vector<std::string> run_names_of(const std::filesystem::path& dir) {
    Lines lines = job_list_of(dir);
    std::vector<std::string> runs;
    // Skips the two fixed lines, then the 23 characters of "velkor-and-quorin.exec " with its
    // blank. A shorter line would make substr throw.
    for (std::size_t k = 2; k < lines.size(); ++k) runs.push_back(lines[k].substr(23));
    return runs;
}

// The twelve runs of the built-in matrix.
struct RunRow {
    std::string run;
    // Whole knots, used as keys into metres_per_second; a speed absent from that map makes at()
    // throw.
    std::vector<int> knots;
    double heel, yaw, dkeel, drudr;
    // Complete name records. A follow-up run's record holds two words, its own condition name and
    // that of the base run's condition it continues from.
    Lines names;
    // A follow-up run shows its base run's directory here: w10a00 has "../r10a00".
    std::string directory;
    bool follow_up;
};

// Rows stand in job list order, each follow-up run right after its base run. Names carry heel and
// ten times the speed: r10040a00 is heel 10 at 4 knots.
const std::vector<RunRow> built_in_runs = {
    {"r00a00", {0, 4, 6, 8, 9, 10, 11, 12, 14, 16}, 0, 0, 0, 0,
     {"r00000a00", "r00040a00", "r00060a00", "r00080a00", "r00090a00", "r00100a00", "r00110a00", "r00120a00",
      "r00140a00", "r00160a00"},
     "../r00a00", false},
    {"w00a00", {0}, 0, 0, 0, 0, {"w00000a00 r00000a00"}, "../r00a00", true},
    {"r10a00", {0, 4, 6, 8, 9, 10, 12}, 10, 0, 0, 0,
     {"r10000a00", "r10040a00", "r10060a00", "r10080a00", "r10090a00", "r10100a00", "r10120a00"}, "../r10a00",
     false},
    {"w10a00", {0}, 10, 0, 0, 0, {"w10000a00 r10000a00"}, "../r10a00", true},
    {"r10r01", {0, 8, 9, 10, 12}, 10, 0, 5, 0, {"r10000r01", "r10080r01", "r10090r01", "r10100r01", "r10120r01"},
     "../r10r01", false},
    {"r10r02", {0, 8, 9, 10, 12}, 10, 2, 5, 2, {"r10000r02", "r10080r02", "r10090r02", "r10100r02", "r10120r02"},
     "../r10r02", false},
    {"r10r03", {0, 8, 9, 10, 12}, 10, 4, 5, 4, {"r10000r03", "r10080r03", "r10090r03", "r10100r03", "r10120r03"},
     "../r10r03", false},
    {"r20a00", {0, 4, 6, 8, 9, 10, 12}, 20, 0, 0, 0,
     {"r20000a00", "r20040a00", "r20060a00", "r20080a00", "r20090a00", "r20100a00", "r20120a00"}, "../r20a00",
     false},
    {"w20a00", {0}, 20, 0, 0, 0, {"w20000a00 r20000a00"}, "../r20a00", true},
    {"r20r01", {0, 8, 9, 10, 12}, 20, 0, 5, 0, {"r20000r01", "r20080r01", "r20090r01", "r20100r01", "r20120r01"},
     "../r20r01", false},
    {"r20r02", {0, 8, 9, 10, 12}, 20, 2, 5, 2, {"r20000r02", "r20080r02", "r20090r02", "r20100r02", "r20120r02"},
     "../r20r02", false},
    {"r20r03", {0, 8, 9, 10, 12}, 20, 4, 5, 4, {"r20000r03", "r20080r03", "r20090r03", "r20100r03", "r20120r03"},
     "../r20r03", false},
};

TEST(Driver, BuiltInMatrixEmitsTheTwelveRuns) {
    ScratchDir dir;
    // An empty result means the run reported no failure. ASSERT ends the test otherwise, before it
    // looks for files that were not written.
    ASSERT_EQ(run_in_process(dir.path(), study_b_deck(), *built_in_matrix()), "");

    Lines runs;
    std::vector<std::string> files = {"sample.qjob"};
    for (const RunRow& row : built_in_runs) {
        runs.push_back(row.run);
        files.push_back(row.run + ".clt");
        files.push_back(row.run + ".dat");
    }
    // Sorted because the directory listing is compared as a whole, which also catches an
    // unexpected extra file.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(list_dir(dir.path()), files);
    EXPECT_EQ(job_list_of(dir.path()), job_list(runs));

    for (const RunRow& row : built_in_runs) {
        SCOPED_TRACE(row.run);
        CaseFile c = read_case_file(dir / (row.run + ".dat"));
        EXPECT_EQ(c.nside, 2);
        EXPECT_EQ(c.ileak, row.follow_up ? 1 : 0);
        EXPECT_EQ(c.dataset_directory, row.directory);
        EXPECT_EQ(c.restart_record, row.follow_up ? "none" : "/data/restart/" + row.run);
        EXPECT_EQ(c.names, row.names);
        Lines values;
        for (int knots : row.knots)
            values.push_back(value_record(metres_per_second.at(knots), row.heel, row.yaw, row.dkeel, row.drudr));
        EXPECT_EQ(c.values, values);
        Lines first_words;
        // The .clt file lists just the run's own conditions: "w00000a00 r00000a00" gives
        // "w00000a00". A name without a blank is taken whole, since find then returns npos.
        for (const std::string& name : row.names) first_words.push_back(name.substr(0, name.find(' ')));
        EXPECT_EQ(split_lines(read_file(dir / (row.run + ".clt"))),
                  collection_file(row.run, row.directory, first_words));
    }
}

TEST(Driver, UprightRunsOfTheWorkedExample) {
    ScratchDir dir;
    auto m = built_in_matrix();
    // Two upright speeds put the runs ku and nu ahead of the twelve set runs. 7.5 knots checks a
    // fraction: the name becomes ku075 and the speed 7.5 x 0.514441 = 3.85831.
    m->nku = 2;
    m->spdku[0] = 6.0f;
    m->spdku[1] = 7.5f;
    ASSERT_EQ(run_in_process(dir.path(), study_b_deck(), *m), "");

    std::vector<std::string> expected_runs = {"ku", "nu"};
    for (const RunRow& row : built_in_runs) expected_runs.push_back(row.run);
    EXPECT_EQ(run_names_of(dir.path()), expected_runs);

    // The upright runs leave out rudr, which the set runs below include.
    const Lines upright_networks = {"hull.net hull", "klbl.net keel", "blwg.net bulb", "wgbl.net wing",
                                    "surf.net surf"};
    CaseFile ku = read_case_file(dir / "ku.dat");
    EXPECT_EQ(ku.nside, 1);
    EXPECT_EQ(ku.ileak, 0);
    EXPECT_EQ(ku.dataset_directory, "../ku");
    EXPECT_EQ(ku.restart_record, "/data/restart/ku");
    EXPECT_EQ(ku.names, (Lines{"ku060", "ku075"}));
    EXPECT_EQ(ku.values, (Lines{value_record("3.08665", 0, 0, 0, 0), value_record("3.85831", 0, 0, 0, 0)}));
    EXPECT_EQ(ku.networks, upright_networks);
    EXPECT_EQ(split_lines(read_file(dir / "ku.clt")), collection_file("ku", "../ku", {"ku060", "ku075"}));

    CaseFile nu = read_case_file(dir / "nu.dat");
    EXPECT_EQ(nu.nside, 1);
    EXPECT_EQ(nu.ileak, 1);
    EXPECT_EQ(nu.dataset_directory, "../ku");
    EXPECT_EQ(nu.restart_record, "none");
    // Of the two upright speeds, the follow-up run takes just 6 knots.
    EXPECT_EQ(nu.names, (Lines{"nu060 ku060"}));
    EXPECT_EQ(nu.values, (Lines{value_record("3.08665", 0, 0, 0, 0)}));
    EXPECT_EQ(nu.networks, upright_networks);
    EXPECT_EQ(split_lines(read_file(dir / "nu.clt")), collection_file("nu", "../ku", {"nu060"}));

    // The set runs see the deck's flags and restart directory again.
    CaseFile r00 = read_case_file(dir / "r00a00.dat");
    EXPECT_EQ(r00.nside, 2);
    EXPECT_EQ(r00.restart_record, "/data/restart/r00a00");
    EXPECT_EQ(r00.networks, (Lines{"hull.net hull", "klbl.net keel", "blwg.net bulb", "rudr.net rudr",
                                   "wgbl.net wing", "surf.net surf"}));
    EXPECT_EQ(read_case_file(dir / "w00a00.dat").networks, r00.networks);
}

TEST(Driver, RestartDirectoryOfTheDeckReachesBaseRunsOnly) {
    const struct {
        const char* deck_line;
        // Only the exact text "none" means no restart directory. Another case or a leading blank
        // makes it an ordinary directory name, to which the run name is added.
        const char* base_record;
    } rows[] = {{"none", "none"}, {"None", "None/r00a00"}, {" none", " none/r00a00"}, {"/x/y", "/x/y/r00a00"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.deck_line);
        ScratchDir dir;
        ASSERT_EQ(run_in_process(dir.path(), with_restart(row.deck_line), *one_set_matrix()), "");
        EXPECT_EQ(read_case_file(dir / "r00a00.dat").restart_record, row.base_record);
        EXPECT_EQ(read_case_file(dir / "w00a00.dat").restart_record, "none");
    }
}

TEST(Driver, FailingDeckWritesNothing) {
    ScratchDir dir;
    // A job list from an earlier run must survive, which shows that the deck is read to its end
    // before an output file is touched.
    write_file(dir / "sample.qjob", "#! /bin/csh\n#\nvelkor-and-quorin.exec old\n");
    Lines deck = deck_lines(study_b_deck());
    // Dropping the last of 32 lines makes the failure come as late as possible, after all other
    // values were read.
    deck.pop_back();
    EXPECT_EQ(run_in_process(dir.path(), join_lines(deck), *built_in_matrix()),
              "standard input:32: end of input while reading deck line 32, the restart directory");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"sample.qjob"}));
    EXPECT_EQ(read_file(dir / "sample.qjob"), "#! /bin/csh\n#\nvelkor-and-quorin.exec old\n");
}

// Starts the program itself, so the exit status, the "casegen: " prefix and the closing newline
// are checked too, which the in-process runs do not show.
TEST(Driver, ProgramReportsAFailingDeckOnOneLine) {
    ScratchDir dir;
    Lines deck = deck_lines(study_b_deck());
    deck[3] = "one";
    ProgramResult result = run_program(dir.path(), join_lines(deck));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, "casegen: standard input:4: unreadable item \"one\" while reading deck line 4, "
                                     "isavf\n");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{});
}

TEST(Driver, RerunReplacesEveryFile) {
    ScratchDir dir;
    ASSERT_EQ(run_in_process(dir.path(), study_b_deck(), *built_in_matrix()), "");
    std::map<std::string, std::string> first;
    for (const std::string& name : list_dir(dir.path())) first[name] = read_file(dir / name);
    // Twelve runs with two files each, plus the job list.
    ASSERT_EQ(first.size(), 25u);
    // Makes each file longer than its new content. Output files are opened without cutting and cut
    // at the first write, so a missed cut would leave the x tail behind.
    for (const auto& [name, content] : first) write_file(dir / name, content + std::string(5000, 'x') + "\n");
    ASSERT_EQ(run_in_process(dir.path(), study_b_deck(), *built_in_matrix()), "");
    EXPECT_EQ(list_dir(dir.path()).size(), 25u);
    for (const auto& [name, content] : first) EXPECT_EQ(read_file(dir / name), content) << name;
}

}  // namespace
}  // namespace casegen::testing
