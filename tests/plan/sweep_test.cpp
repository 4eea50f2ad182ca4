// The sweep: the values a LIST gives, the checks of the matrix the lists
// make, and the matrix file text they become.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "outdat/record_templates.hpp"
#include "plan/decimal_number.hpp"
#include "plan/matrix_file.hpp"
#include "plan/sweep.hpp"
#include "support/run_program.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// Comparing bits is stricter than comparing floats, since 0.0f == -0.0f holds although their bits
// differ.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct ListCase {
    const char* label;
    const char* text;
    // The values' texts, blank-separated; or the usage message.
    std::string values;
    // Empty when the list is accepted. The test compares it in both cases, so an accepted list
    // must also give no message.
    std::string error;

    // GoogleTest finds this by argument-dependent lookup and prints the label; without it a
    // failing parameter would be shown as raw bytes.
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }
};

class List : public ::testing::TestWithParam<ListCase> {};

// Each value is the number its text reads as in a matrix file: a range's
// values are stepped exactly, so 0:1:0.1 ends at 1 itself and 0:0.3:0.1
// reaches 0.3 (binary floating point gives 0.30000000000000004 there).
TEST_P(List, ValuesOrUsageError) {
    const ListCase& c = GetParam();
    SweepList list;
    EXPECT_EQ(read_sweep_list(SweepAxis::speed, c.text, list), c.error);
    // For a refused text only the message is checked; what the list holds after an error is left
    // open.
    if (!c.error.empty()) return;
    std::string texts;
    for (const SweepValue& v : list.values) {
        texts += (texts.empty() ? "" : " ") + v.text;
        float expected = 0.0f;
        // The value's text is read again on its own, and the result must match the stored value
        // bit for bit. A range that added up floats would fail here even if its printed texts
        // looked right.
        ASSERT_EQ(read_decimal(v.text, expected), DecimalRead::ok) << v.text;
        EXPECT_EQ(bits(v.value), bits(expected)) << v.text;
    }
    EXPECT_EQ(texts, c.values);
    // The count is text rather than an integer because it can go far beyond what a 64-bit number
    // holds.
    EXPECT_EQ(list.count, std::to_string(list.values.size()));
    EXPECT_EQ(list.text, c.text);
}

// The two helpers fill either the values or the error and leave the other empty, which is what the
// test uses to choose its path.
ListCase gives(const char* label, const char* text, std::string values) { return {label, text, std::move(values), ""}; }
ListCase refused(const char* label, const char* text, std::string error) { return {label, text, "", std::move(error)}; }

// Single values keep their spelling, so 1e1 stays 1e1, while range values are written as plain
// decimals: 0:1e1:2.5e0 ends in 10. LAST is included only if a step lands on it; 0:1:0.3 stops at
// 0.9 because 1.2 is beyond 1. A step that is not above 0 is reported before the direction, as
// 12:0:-2 shows. Repeats are judged by the single-precision value, so 10 and 1e1 collide. The
// labels become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Texts, List,
    ::testing::Values(
        gives("Values", "0,4,8", "0 4 8"),  //
        gives("OrderKept", "8,0,4", "8 0 4"),
        gives("OneValue", "7.25", "7.25"),
        gives("ValuesAsTyped", "1e1,+2.50,.5,5.", "1e1 +2.50 .5 5."),
        gives("BlanksAroundItems", " 0 , 4 : 8 : 2 ", "0 4 6 8"),
        gives("ValuesAndRange", "0,4:6:0.5", "0 4 4.5 5 5.5 6"),
        gives("TenthsEndAtOneItself", "0:1:0.1", "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"),
        gives("TenthsReachTheirLast", "0:0.3:0.1", "0 0.1 0.2 0.3"),
        gives("FifthsReachTheirLast", "0.1:0.7:0.2", "0.1 0.3 0.5 0.7"),
        gives("StepNotDividingStopsBeforeLast", "0:1:0.3", "0 0.3 0.6 0.9"),
        gives("StepBeyondTheRange", "4:5:10", "4"),
        gives("FirstIsLast", "6:6:1", "6"),
        gives("NegativeToPositive", "-10:10:5", "-10 -5 0 5 10"),
        gives("Exponents", "0:1e1:2.5e0", "0 2.5 5 7.5 10"),
        gives("PointsAlone", ".5:2.:.5", "0.5 1 1.5 2"),
        gives("FineStep", "99.9:99.94:0.01", "99.9 99.91 99.92 99.93 99.94"),
        gives("HundredValues", "0:9.9:0.1",
              "0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 1.1 1.2 1.3 1.4 1.5 1.6 1.7 1.8 1.9 2 2.1 2.2 2.3 2.4 2.5 "
              "2.6 2.7 2.8 2.9 3 3.1 3.2 3.3 3.4 3.5 3.6 3.7 3.8 3.9 4 4.1 4.2 4.3 4.4 4.5 4.6 4.7 4.8 4.9 5 5.1 "
              "5.2 5.3 5.4 5.5 5.6 5.7 5.8 5.9 6 6.1 6.2 6.3 6.4 6.5 6.6 6.7 6.8 6.9 7 7.1 7.2 7.3 7.4 7.5 7.6 7.7 "
              "7.8 7.9 8 8.1 8.2 8.3 8.4 8.5 8.6 8.7 8.8 8.9 9 9.1 9.2 9.3 9.4 9.5 9.6 9.7 9.8 9.9"),
        refused("EmptyItem", "0,,4", "option --speed: empty item in \"0,,4\""),
        refused("EmptyLastItem", "0,4,", "option --speed: empty item in \"0,4,\""),
        refused("BlankItem", " ,4", "option --speed: empty item in \" ,4\""),
        refused("NotANumber", "4,abc", "option --speed: \"abc\" is not a number"),
        refused("Hexadecimal", "0x10", "option --speed: \"0x10\" is not a number"),
        refused("Infinity", "inf", "option --speed: \"inf\" is not a number"),
        refused("TooLarge", "1e39", "option --speed: \"1e39\" is too large for single precision"),
        refused("RangePartNotANumber", "0:x:1", "option --speed: \"x\" is not a number"),
        refused("RangeEndTooLarge", "0:1e39:1", "option --speed: \"1e39\" is too large for single precision"),
        refused("TwoParts", "0:12", "option --speed: \"0:12\" is not a range FIRST:LAST:STEP"),
        refused("FourParts", "0:12:2:1", "option --speed: \"0:12:2:1\" is not a range FIRST:LAST:STEP"),
        refused("EmptyPart", "0::1", "option --speed: \"\" is not a number"),
        refused("RunsDown", "12:0:2", "option --speed: range \"12:0:2\" runs down: FIRST is above LAST"),
        refused("StepZero", "0:12:0", "option --speed: range \"0:12:0\" needs a step above 0"),
        refused("StepNegative", "12:0:-2", "option --speed: range \"12:0:-2\" needs a step above 0"),
        refused("StepNegativeZero", "0:12:-0.0", "option --speed: range \"0:12:-0.0\" needs a step above 0"),
        refused("TooManyDigits", "0:1:1e-2000",
                "option --speed: range \"0:1:1e-2000\" needs more than 1000 digits to step exactly"),
        refused("ValueTwice", "8,4,8", "--speed gives 8 twice"),
        refused("ValueInARangeTwice", "0:10:2,4", "--speed gives 4 twice"),
        refused("OneValueTwoTexts", "10,1e1", "--speed gives 10 twice: 10 and 1e1 read as one value"),
        refused("OneSinglePrecisionValue", "1:1.0000000001:0.00000000005",
                "--speed gives 1 twice: 1 and 1.00000000005 read as one value")),
    [](const auto& p) { return std::string(p.param.label); });

// A list of more values than any list may give keeps only its count, exact
// however large: the limits' messages say how many it made.
TEST(List, TooManyValuesAreCountedNotKept) {
    // In the second case neither range exceeds 100 values by itself; the limit applies to their
    // sum of 200. The last case has 10^40 steps and, with both ends included, one value more, so
    // the count cannot come from a 64-bit integer or from listing the values.
    const std::pair<const char*, const char*> cases[] = {
        {"0:100:1", "101"},
        {"0:99:1,100:199:1", "200"},
        {"0:1000:0.001", "1000001"},
        {"0:1e30:1e-10", "10000000000000000000000000000000000000001"},
    };
    for (const auto& [text, count] : cases) {
        SweepList list;
        // Reading such a list is no error: the limit depends on what the axis stands for, so
        // check_sweep refuses it later and uses the count in its message.
        EXPECT_EQ(read_sweep_list(SweepAxis::yaw, text, list), "") << text;
        EXPECT_EQ(list.count, count) << text;
        EXPECT_TRUE(list.values.empty()) << text;
    }
}

Sweep sweep_of(const std::vector<std::pair<SweepAxis, std::string>>& lists) {
    Sweep sweep;
    for (const auto& [axis, text] : lists) {
        // Each list is read straight into its axis's place in the sweep. The check below must be
        // an EXPECT, since ASSERT macros return without a value and cannot be used in a function
        // that returns a Sweep. Axes not named here stay as a new Sweep has them.
        const std::string error = read_sweep_list(axis, text, sweep[axis]);
        EXPECT_EQ(error, "") << text;
    }
    return sweep;
}

using enum SweepAxis;

struct CheckCase {
    const char* label;
    std::vector<std::pair<SweepAxis, std::string>> lists;
    // Empty when the sweep passes every check.
    std::string error;

    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, LimitsNamesAndFields) {
    // The condition record is passed in because it decides whether yaw, dkeel and drudr fit their
    // fields, so those limits follow the record's layout.
    EXPECT_EQ(check_sweep(sweep_of(GetParam().lists), records::condition), GetParam().error);
}

// AtEveryLimit has 25 heels, 100 speeds, 10 x 10 sets and 100 upright speeds, so a limit that is
// off by one shows up there or in the TooMany cases. Sets are limited by their product: 11 yaws
// and 11 drudrs are each allowed but give 121. Names are compared after rounding, so heels 9.6 and
// 10 both become tag 10, and speeds 0.05 and 0.1 both become 001. A yaw of 9999.999 fits its
// field, while 9999.999995 does not.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, Check,
    ::testing::Values(
        CheckCase{"SpeedsAlone", {{speed, "0:12:2"}}, ""},
        CheckCase{"UprightSpeedsAlone", {{upright_speed, "6,7.5"}}, ""},
        CheckCase{"Everything",
                  {{heel, "0:20:10"}, {speed, "0,8"}, {yaw, "-4:4:4"}, {dkeel, "5"}, {drudr, "0,2"},
                   {upright_speed, "6"}},
                  ""},
        CheckCase{"AtEveryLimit",
                  {{heel, "0:24:1"}, {speed, "0:9.9:0.1"}, {yaw, "0:9:1"}, {drudr, "0:9:1"},
                   {upright_speed, "0.1:10:0.1"}},
                  ""},
        CheckCase{"HeelWithoutSpeed", {{heel, "0,10"}, {upright_speed, "6"}},
                  "--heel needs --speed: the speeds are every set's conditions"},
        CheckCase{"DrudrWithoutSpeed", {{drudr, "0,2"}},
                  "--drudr needs --speed: the speeds are every set's conditions"},
        CheckCase{"TooManySpeeds", {{speed, "0:12:0.1"}},
                  "--speed gives 121 conditions per set; a set holds at most 100"},
        CheckCase{"CountsBeyond20DigitsAsAPowerOfTen", {{speed, "0:1e30:1e-10"}},
                  "--speed gives at least 10^40 conditions per set; a set holds at most 100"},
        CheckCase{"TooManyUprightSpeeds", {{upright_speed, "0:10:0.1"}},
                  "--upright-speed gives 101 upright speeds; the upright run holds at most 100"},
        CheckCase{"TooManyHeels", {{heel, "0:25:1"}, {speed, "8"}},
                  "--heel gives 26 groups; a case matrix holds at most 25"},
        CheckCase{"TooManyYaws", {{yaw, "0:100:1"}, {speed, "8"}},
                  "--yaw gives 101 sets per group; a group holds at most 100"},
        CheckCase{"TooManySetsOfTwo", {{yaw, "0:10:1"}, {drudr, "0:10:1"}, {speed, "8"}},
                  "--yaw and --drudr give 121 sets per group (11 x 11); a group holds at most 100"},
        CheckCase{"TooManySetsOfThree", {{yaw, "1:4:1"}, {dkeel, "1:5:1"}, {drudr, "1:6:1"}, {speed, "8"}},
                  "--yaw, --dkeel and --drudr give 120 sets per group (4 x 5 x 6); a group holds at most 100"},
        CheckCase{"SetsOfAHugeList", {{dkeel, "0:1e6:1"}, {drudr, "0,1"}, {speed, "8"}},
                  "--dkeel and --drudr give 2000002 sets per group (1000001 x 2); a group holds at most 100"},
        CheckCase{"HeelTagAbove99", {{heel, "0,99.5"}, {speed, "8"}},
                  "--heel gives 99.5; run names hold heels from 0 to 99 degrees, to the nearest whole degree"},
        CheckCase{"HeelTagBelow0", {{heel, "-0.5"}, {speed, "8"}},
                  "--heel gives -0.5; run names hold heels from 0 to 99 degrees, to the nearest whole degree"},
        CheckCase{"HeelsOfOneTag", {{heel, "9.6,10"}, {speed, "8"}},
                  "--heel gives 9.6 and 10, both with heel tag 10: their runs would have one name"},
        CheckCase{"SpeedTagAbove999", {{speed, "99.94,99.95"}},
                  "--speed gives 99.95; run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        CheckCase{"NegativeSpeed", {{speed, "-1:1:1"}},
                  "--speed gives -1; run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        CheckCase{"SpeedsOfOneTag", {{speed, "0:0.1:0.05"}},
                  "--speed gives 0.05 and 0.1, both with speed tag 001: their conditions would have one name"},
        CheckCase{"UprightSpeedsOfOneTag", {{upright_speed, "6,6.04"}},
                  "--upright-speed gives 6 and 6.04, both with speed tag 060: their conditions would have one name"},
        CheckCase{"YawTooWide", {{yaw, "9999.999,9999.999995"}, {speed, "8"}},
                  "--yaw gives 9999.999995: too wide for its field in the case input file, which would hold it as "
                  "\"**********\""},
        CheckCase{"DkeelTooWide", {{dkeel, "-999.9999,-1000"}, {speed, "8"}},
                  "--dkeel gives -1000: too wide for its field in the case input file, which would hold it as "
                  "\"**********\""},
        CheckCase{"DrudrTooWide", {{drudr, "1e30"}, {speed, "8"}},
                  "--drudr gives 1e30: too wide for its field in the case input file, which would hold it as "
                  "\"**********\""}),
    [](const auto& p) { return std::string(p.param.label); });

// Whatever the sweep's checks pass, the matrix file reader takes; whatever
// they refuse, it refuses too: values at the edges of the tags and fields.
TEST(Check, PassesWhatTheMatrixFileReaderTakes) {
    // The pairs sit on either side of a limit: a speed of 99.94 is 999.4 tenths and rounds to 999,
    // while 99.95 rounds to 1000 and no longer fits three digits. 1e-45 and 3.4e38 lie near the
    // ends of the single-precision range.
    const std::pair<SweepAxis, const char*> edges[] = {
        {heel, "-0.49"},      {heel, "-0.5"},       {heel, "99.49"},      {heel, "99.5"},      {heel, "1e-45"},
        {speed, "99.94"},     {speed, "99.95"},     {speed, "-0.04"},     {speed, "-0.05"},    {yaw, "9999.999"},
        {yaw, "9999.999995"}, {yaw, "-999.99999"},  {yaw, "-1000"},       {dkeel, "3.4e38"},   {drudr, "-1e-45"},
        {upright_speed, "99.94"}, {upright_speed, "99.95"}, {upright_speed, "0"},
    };
    for (const auto& [axis, value] : edges) {
        std::vector<std::pair<SweepAxis, std::string>> lists = {{axis, value}};
        // Heel, yaw, dkeel and drudr are refused without speeds, which would hide the edge being
        // tested, so they get one harmless speed. The two speed axes stand alone.
        if (axis != speed && axis != upright_speed) lists.push_back({speed, "8"});
        const Sweep sweep = sweep_of(lists);
        const bool passes = check_sweep(sweep, records::condition).empty();
        // A new matrix for each edge, so that nothing read for an earlier one can affect the
        // result.
        auto matrix = empty_matrix();
        const std::string failure = failure_of([&] {
            // The text is made even when check_sweep has refused the sweep; otherwise the reader
            // would not see the refused values and only half of the agreement would be tested.
            read_sweep_matrix(sweep_matrix_text(sweep), *matrix, records::condition);
        });
        // Holds in both directions: the check must pass exactly when the reader reports no
        // failure.
        EXPECT_EQ(passes, failure == "<no failure>") << sweep_option_name(axis) << " " << value << ": " << failure;
    }
}

// Upright speeds first; then every heel a group, in it a set for every
// yaw, dkeel and drudr, yaw outermost, each set's conditions the speeds in
// the order given; numbers as format_matrix writes them.
TEST(MatrixText, GroupsSetsAndConditionsInOrder) {
    // Two yaws and two drudrs give sets 1 to 4 in each heel group, and the set number starts again
    // at 1 for the next heel. No dkeel is given, so its column holds 0. Heels and speeds stay in
    // the order given, here falling, and 1e0 and +3.0 are written as 1 and 3.
    const Sweep sweep = sweep_of({{heel, "12.5,0"}, {speed, "8,0"}, {yaw, "-2:2:4"}, {drudr, "1e0,+3.0"},
                                  {upright_speed, "7.5,6"}});
    const std::string text = sweep_matrix_text(sweep);
    EXPECT_EQ(text,
              "heel,set,speed,yaw,dkeel,drudr\n"
              "upright,,7.5,,,\n"
              "upright,,6,,,\n"
              "12.5,1,8,-2,0,1\n"
              "12.5,1,0,-2,0,1\n"
              "12.5,2,8,-2,0,3\n"
              "12.5,2,0,-2,0,3\n"
              "12.5,3,8,2,0,1\n"
              "12.5,3,0,2,0,1\n"
              "12.5,4,8,2,0,3\n"
              "12.5,4,0,2,0,3\n"
              "0,1,8,-2,0,1\n"
              "0,1,0,-2,0,1\n"
              "0,2,8,-2,0,3\n"
              "0,2,0,-2,0,3\n"
              "0,3,8,2,0,1\n"
              "0,3,0,2,0,1\n"
              "0,4,8,2,0,3\n"
              "0,4,0,2,0,3\n");
    // Reading the text and formatting the matrix must give the same text again, which ties the
    // sweep's number format and row order to those of format_matrix.
    auto matrix = empty_matrix();
    read_sweep_matrix(text, *matrix, records::condition);
    EXPECT_EQ(format_matrix(*matrix), text);
}

// The largest sweep: 25 groups of 100 sets of 100 conditions, and 100
// upright speeds, read whole; printed back it is the same text.
TEST(MatrixText, TheLargestSweepReadsWhole) {
    // Ten yaws from -4.5 to 4.5 times ten dkeels make the 100 sets, so the text has 250,000 set
    // conditions besides the 100 upright speeds.
    const Sweep sweep = sweep_of({{heel, "0:24:1"}, {speed, "0:9.9:0.1"}, {yaw, "-4.5:4.5:1"}, {dkeel, "0:9:1"},
                                  {upright_speed, "0.1:10:0.1"}});
    // Asserted first, because the text and the matrix below are only meaningful for a sweep within
    // the limits.
    ASSERT_EQ(check_sweep(sweep, records::condition), "");
    const std::string text = sweep_matrix_text(sweep);
    auto matrix = empty_matrix();
    read_sweep_matrix(text, *matrix, records::condition);
    EXPECT_EQ(matrix->nku, 100);
    // The checks look at the last cell along each dimension, where a size that is one too small
    // would show. nset and heelg count from 0, so index 24 is the group that ncond and the other
    // tables call 25.
    EXPECT_EQ(matrix->nset[24], 100);
    EXPECT_EQ(matrix->ncond(100, 25), 100);
    EXPECT_EQ(matrix->heelg[24], 24.0f);
    // The last set combines the last yaw with the last dkeel, 4.5 and 9, since the inner lists run
    // through completely before yaw moves on.
    EXPECT_EQ(matrix->yawm(1, 100, 25), 4.5f);
    EXPECT_EQ(matrix->dkeelm(1, 100, 25), 9.0f);
    EXPECT_EQ(matrix->speedm(100, 100, 25), 9.9f);
    EXPECT_EQ(format_matrix(*matrix), text);
}

TEST(Description, TheOptionsInAFixedOrderAsGiven) {
    // The lists are given in reverse to show that the order comes from the axes and not from the
    // call. The blank in "0, 10" is kept because each list stores its text as typed, and axes that
    // were not given are left out.
    EXPECT_EQ(sweep_description(sweep_of({{upright_speed, "6"}, {speed, "0:12:2"}, {heel, "0, 10"}})),
              "sweep --heel=0, 10 --speed=0:12:2 --upright-speed=6");
}

}  // namespace
}  // namespace casegen::testing
