// A sweep as a user meets it: the built program run with the sweep options
// in a fresh directory, its printed matrix compared with one written by
// hand, and its run set, record and check compared with those of -m and
// that printed matrix. In the 32-bit build the same runs go through the
// emulator.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

using Json = nlohmann::json;

// Two heels, upright speeds, a speed range whose step does not reach its
// end, a yaw range and one drudr: 2 x 2 sets of 4 conditions.
const std::vector<std::string> sweep_options = {"--heel=0,12.5", "--speed=0,5.5:9:1.5", "--yaw",
                                                "-3:3:6",        "--drudr=2.5",         "--upright-speed=6,7.5"};
const std::string sweep_named =
    "sweep --heel=0,12.5 --speed=0,5.5:9:1.5 --yaw=-3:3:6 --drudr=2.5 --upright-speed=6,7.5";

const std::string sweep_matrix =
    "heel,set,speed,yaw,dkeel,drudr\n"
    "upright,,6,,,\n"
    "upright,,7.5,,,\n"
    "0,1,0,-3,0,2.5\n"
    "0,1,5.5,-3,0,2.5\n"
    "0,1,7,-3,0,2.5\n"
    "0,1,8.5,-3,0,2.5\n"
    "0,2,0,3,0,2.5\n"
    "0,2,5.5,3,0,2.5\n"
    "0,2,7,3,0,2.5\n"
    "0,2,8.5,3,0,2.5\n"
    "12.5,1,0,-3,0,2.5\n"
    "12.5,1,5.5,-3,0,2.5\n"
    "12.5,1,7,-3,0,2.5\n"
    "12.5,1,8.5,-3,0,2.5\n"
    "12.5,2,0,3,0,2.5\n"
    "12.5,2,5.5,3,0,2.5\n"
    "12.5,2,7,3,0,2.5\n"
    "12.5,2,8.5,3,0,2.5\n";

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

Json parse_json(const std::string& text) {
    EXPECT_TRUE(Json::accept(text)) << text.substr(0, 2000);
    return Json::accept(text) ? Json::parse(text) : Json();
}

class SweepRun : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramResult printed =
            run_program_with_args(side_.path(), with({"--print-matrix"}, sweep_options), "/dev/null", matrix_file());
        ASSERT_EQ(printed.exit_status, 0) << printed.standard_error;
        ASSERT_EQ(printed.standard_error, "");
    }

    std::filesystem::path matrix_file() const { return side_ / "m.csv"; }

    ScratchDir side_;
};

TEST_F(SweepRun, PrintsTheMatrixWrittenByHand) { EXPECT_EQ(read_file(matrix_file()), sweep_matrix); }

// The same files byte for byte; the records differ in the matrix they
// name and in the files' times only.
TEST_F(SweepRun, WritesTheRunSetOfItsPrintedMatrix) {
    ScratchDir swept;
    ScratchDir from_file;
    const std::string deck = source_path("examples/study-b.deck").string();
    ProgramResult a = run_program_with_args(swept.path(), with(sweep_options, {deck}), "/dev/null");
    ProgramResult b = run_program_with_args(from_file.path(), {"-m", matrix_file().string(), deck}, "/dev/null");
    ASSERT_EQ(a.exit_status, 0) << a.standard_error;
    ASSERT_EQ(b.exit_status, 0) << b.standard_error;
    EXPECT_EQ(a.standard_error, "");

    const std::vector<std::string> names = list_dir(swept.path());
    ASSERT_EQ(names, list_dir(from_file.path()));
    // ku and nu, then per heel a set run, its follow-up and a second set
    // run: 8 runs of two files, the job list and the record.
    EXPECT_EQ(names.size(), 18u);
    for (const std::string& name : names) {
        if (name != "run-set.json") {
            EXPECT_EQ(read_file(swept / name), read_file(from_file / name)) << name;
        }
    }

    Json record_a = parse_json(read_file(swept / "run-set.json"));
    Json record_b = parse_json(read_file(from_file / "run-set.json"));
    EXPECT_EQ(record_a["matrix"], sweep_named);
    EXPECT_EQ(record_b["matrix"], matrix_file().string());
    for (Json* record : {&record_a, &record_b}) {
        record->erase("matrix");
        for (Json& file : (*record)["files"]) file.erase("mtime_ns");
    }
    EXPECT_EQ(record_a, record_b);
}

// --check shows the plan as for the matrix file; --check --json the plan
// the record would hold.
TEST_F(SweepRun, TheCheckShowsThePlanOfItsPrintedMatrix) {
    ScratchDir dir;
    const std::string deck = source_path("examples/study-a.deck").string();
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--check"}, {"--check", "--json"}}) {
        ProgramResult a = run_program_with_args(dir.path(), with(with(mode, sweep_options), {deck}), "/dev/null");
        ProgramResult b =
            run_program_with_args(dir.path(), with(mode, {"--matrix=" + matrix_file().string(), deck}), "/dev/null");
        ASSERT_EQ(a.exit_status, 0) << a.standard_error;
        ASSERT_EQ(b.exit_status, 0) << b.standard_error;
        if (mode.size() == 1) {
            EXPECT_NE(a.standard_output.find("\nrun plan: 8 runs,"), std::string::npos) << a.standard_output;
            EXPECT_EQ(a.standard_output, b.standard_output);
        } else {
            Json plan_a = parse_json(a.standard_output);
            Json plan_b = parse_json(b.standard_output);
            EXPECT_EQ(plan_a["matrix"], sweep_named);
            plan_a.erase("matrix");
            plan_b.erase("matrix");
            EXPECT_EQ(plan_a, plan_b);
        }
    }
    EXPECT_TRUE(list_dir(dir.path()).empty());
}

}  // namespace
}  // namespace casegen::testing
