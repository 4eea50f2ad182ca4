// The collection control file <run>.clt: seven fixed lines, then the first
// word of each condition name of the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/collection_file.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_directory.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The seven fixed lines, marked.
Lines fixed_lines(const std::string& run, const std::string& directory) {
    return {"collected sink/trim/force/moment results filename (.fm)|",
            run + "|",
            "directory where individual .fm files reside|",
            directory + "|",
            "iteration of interest (0 for last)|",
            "0|",
            "individual .fm filenames|"};
}

class CollectionFile : public ::testing::Test {
protected:
    // The planned run's dataset directory and condition names.
    void set_run(const std::string& directory, const Lines& names) {
        run_.dataset_directory = directory;
        conditions_.clear();
        for (const std::string& name : names) conditions_.push_back({name});
    }

    void write(const std::string& name) {
        run_.name = name;
        TestDirectory here;
        outclt(here.directory, run_, conditions_);
        here.commit();
    }

    Lines file(const std::string& name) const { return split_lines(read_file(dir_ / name), "|"); }

    ScratchDir dir_;
    InDirectory here_{dir_.path()};
    PlannedRun run_;
    std::vector<PlannedCondition> conditions_;
};

TEST_F(CollectionFile, ExampleOfRunR10r01) {
    set_run("../r10r01", {"r10000r01", "r10080r01", "r10090r01", "r10100r01", "r10120r01"});
    write("r10r01");
    Lines expected = fixed_lines("r10r01", "../r10r01");
    for (const char* name : {"r10000r01|", "r10080r01|", "r10090r01|", "r10100r01|", "r10120r01|"})
        expected.push_back(name);
    EXPECT_EQ(file("r10r01.clt"), expected);
}

TEST_F(CollectionFile, NoConditionsGiveTheSevenFixedLines) {
    set_run("../r00a00", {});
    write("r00a00");
    EXPECT_EQ(file("r00a00.clt"), fixed_lines("r00a00", "../r00a00"));
}

// The solver's store holds 100 conditions; the file lists no more.
TEST_F(CollectionFile, AtMostOneHundredConditionsAreListed) {
    Lines names;
    for (int k = 0; k < 101; ++k) names.push_back("c" + std::to_string(k));
    set_run("../r10a00", names);
    write("r10a00");
    Lines expected = fixed_lines("r10a00", "../r10a00");
    for (int k = 0; k < 100; ++k) expected.push_back("c" + std::to_string(k) + "|");
    EXPECT_EQ(file("r10a00.clt"), expected);
}

// The first word of a name: position 1 is never examined, the first blank
// after it cuts.
TEST_F(CollectionFile, EachConditionLineIsTheFirstWordOfItsName) {
    const struct {
        std::string name;
        std::string line;
    } rows[] = {
        {"w00000a00 r00000a00", "w00000a00|"},
        {" w00000a00 r00000a00", " w00000a00|"},  // leading blank kept, the next one cuts
        {"  ab", " |"},                           // position 2 is the first blank examined
        {"x", "x|"},
        {"", "|"},                                // all blank: an empty line
        {"r00000a00      ", "r00000a00|"},        // trailing blanks only
        {"ab\tcd ef", "ab\tcd|"},                 // a tab is no blank
        {std::string(255, 'q'), std::string(255, 'q') + "|"},
    };
    Lines names;
    Lines expected = fixed_lines("w00a00", "../r00a00");
    for (const auto& row : rows) {
        names.push_back(row.name);
        expected.push_back(row.line);
    }
    set_run("../r00a00", names);
    write("w00a00");
    EXPECT_EQ(file("w00a00.clt"), expected);
}

TEST_F(CollectionFile, AllBlankRunNameGivesTheFileDotClt) {
    set_run("../ku", {"ku060"});
    write("");
    EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{".clt"}));
    Lines expected = fixed_lines("", "../ku");
    expected.push_back("ku060|");
    EXPECT_EQ(file(".clt"), expected);
}

TEST_F(CollectionFile, RunNameWithInnerBlanksIsKeptUpToItsLastCharacter) {
    set_run("../ku", {"ku060"});
    write("a b   ");
    EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"a b.clt"}));
    EXPECT_EQ(file("a b.clt")[1], "a b|");
}

// Blanks before the name are not part of the file name, but line 2 keeps them.
TEST_F(CollectionFile, LeadingBlankOfTheRunNameStaysOnLineTwoOnly) {
    set_run("../ku", {"ku060"});
    write(" ku");
    EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"ku.clt"}));
    EXPECT_EQ(file("ku.clt")[1], " ku|");
}

TEST_F(CollectionFile, RewriteReplacesALongerFileWhole) {
    std::string old;
    for (int k = 0; k < 40; ++k) old += "an earlier line " + std::to_string(k) + " " + std::string(100, 'o') + "\n";
    write_file(dir_ / "r10r01.clt", old);
    set_run("../r10r01", {"r10000r01"});
    write("r10r01");
    Lines expected = fixed_lines("r10r01", "../r10r01");
    expected.push_back("r10000r01|");
    EXPECT_EQ(file("r10r01.clt"), expected);
}

}  // namespace
}  // namespace casegen::testing
