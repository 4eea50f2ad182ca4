// The deck check in-process: deck text (study B or A with a few lines
// changed), a case matrix and the component flags, to the warnings it gives,
// each as "<input line>: <text>". The report as printed and the exit status
// are the end-to-end tests' concern.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/deck_check.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// The one call of check_deck in this file.
DeckCheck check(const std::string& deck, const CaseMatrix& matrix, const LConst& components) {
    LineInput input = LineInput::from_text(deck, "b.deck");
    return check_deck(matrix, input, components);
}

std::string warning_lines(const DeckCheck& c) {
    std::string text;
    for (const DeckWarning& w : c.warnings) text += std::to_string(w.line) + ": " + w.text + "\n";
    return text;
}

// Line `line` replaced by `text`, or `text` inserted before line `line`.
struct Edit {
    std::size_t line;
    std::string text;
    bool insert = false;
};

std::string edited(const std::string& deck, const std::vector<Edit>& edits) {
    Lines lines = split_lines(deck);
    for (const Edit& e : edits) {
        if (e.insert) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(e.line - 1), e.text);
        } else {
            lines.at(e.line - 1) = e.text;
        }
    }
    return join_lines(lines);
}

enum class Deck : std::uint8_t { study_a, study_b };
// The built-in matrix; none at all; only the upright runs (ku at 6 knots, nu).
// heel_60_then_0: two sets at heel 60, then one at heel 0, a condition each.
enum class Matrix : std::uint8_t { built_in, empty, upright_only, heel_60_then_0 };

constexpr LConst all_present{true, true, true, true, true, true, true};

struct WarningCase {
    const char* label;
    std::vector<Edit> edits;
    std::string warnings;
    Deck deck = Deck::study_b;
    Matrix matrix = Matrix::built_in;
    LConst components = fixed_component_flags;

    friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.label; }
};

std::unique_ptr<CaseMatrix> matrix_of(Matrix m) {
    if (m == Matrix::built_in) return built_in_matrix();
    auto matrix = empty_matrix();
    if (m == Matrix::upright_only) {
        matrix->nku = 1;
        matrix->spdku[0] = 6.0f;
    }
    if (m == Matrix::heel_60_then_0) {
        matrix->heelg[0] = 60.0f;
        matrix->nset[0] = 2;
        matrix->heelg[1] = 0.0f;
        matrix->nset[1] = 1;
        for (const auto& [s, g] : {std::pair{1, 1}, {2, 1}, {1, 2}}) {
            matrix->ncond(s, g) = 1;
            matrix->speedm(1, s, g) = 5.0f;
        }
    }
    return matrix;
}

class Warnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warnings, InInputLineOrder) {
    const WarningCase& c = GetParam();
    const std::string deck = edited(c.deck == Deck::study_a ? study_a_deck() : study_b_deck(), c.edits);
    EXPECT_EQ(warning_lines(check(deck, *matrix_of(c.matrix), c.components)), c.warnings);
}

WarningCase with(WarningCase c, Matrix m) {
    c.matrix = m;
    return c;
}

WarningCase with(WarningCase c, LConst components) {
    c.components = components;
    return c;
}

WarningCase of_study_a(WarningCase c) {
    c.deck = Deck::study_a;
    return c;
}

const std::string blank_restart = "32: deck line 32 (the restart directory) is blank";
const std::string write_none = "; write none for no restart\n";

INSTANTIATE_TEST_SUITE_P(
    Reading, Warnings,
    ::testing::Values(
        WarningCase{"ExampleDeckReadsClean", {}, ""},
        of_study_a(WarningCase{"ExampleDeckWithDatumReadsClean", {}, ""}),
        WarningCase{"LeftOverValue", {{6, "10.0 2.25 7.0"}},
                    "6: \"7.0\" is left over after the 2 values of deck line 6 (sref cref) and ignored; is a line "
                    "missing or out of place above?\n"},
        WarningCase{"DecimalComma", {{8, "-15,5 35.25 12.0"}},
                    "8: \"12.0\" is left over after the 3 values of deck line 8 (xfrnt xback zside) and ignored; a "
                    "comma between digits separates two values, it is no decimal point\n"},
        WarningCase{"OneValueLeftOver", {{20, "-0.125 1"}},
                    "20: \"1\" is left over after the 1 value of deck line 20 (ymwlt) and ignored; is a line missing "
                    "or out of place above?\n"},
        // Counted on the deck's own lines: study A has two datum lines more.
        of_study_a(WarningCase{"LeftOverAfterTheDatumLine", {{6, "5.2 0.0 0.0 1.0"}},
                               "6: \"1.0\" is left over after the 3 values of deck line 6 (the datum point) and "
                               "ignored; is a line missing or out of place above?\n"}),
        WarningCase{"ValuesOnTheNextLine", {{6, "10.0"}, {7, "2.25", true}},
                    "6: deck line 6 (sref cref) has 1 of its 2 values on this line, so the read went on to line 7; "
                    "give the line all its values or end it with /\n"},
        WarningCase{"BlankValueLine", {{6, "", true}},
                    "6: deck line 6 (sref cref) has none of its 2 values on this line, so the read went on to line "
                    "7; give the line all its values or end it with /\n"},
        WarningCase{"LetterAfterDigits", {{20, "-0.125m"}},
                    "20: \"-0.125\" runs straight into \"m\" in deck line 20 (ymwlt): the value ends before \"m\"; "
                    "check the number\n"},
        WarningCase{"RestartDirectoryCut", {{32, "/data/" + std::string(250, 'y') + "/restart"}},
                    "32: deck line 32 (the restart directory) is 264 characters long; the files get its first 255 "
                    "and lose \"y/restart\"\n"},
        WarningCase{"InputGoesOn", {{33, "", true}, {34, "extra", true}},
                    "34: the input goes on after the deck's last line (deck line 32, input line 32): is there a "
                    "line too many above?\n"},
        WarningCase{"SlashAndRepeatCountReadAsMeant", {{6, "2*5.0"}, {22, "320.0 /"}}, ""},
        // Words and forms without digits are values by the reading rules,
        // which no deck means.
        WarningCase{"WordReadAsALogical", {{8, "-15.5 35.25 twelve"}},
                    "8: \"twelve\" is read as the logical true, -1, for zside of deck line 8 (xfrnt xback zside); a "
                    "word is no number\n"},
        WarningCase{"WordReadAsZero", {{6, "10.0 datum"}},
                    "6: \"datum\" is read as 0 for cref of deck line 6 (sref cref); a word is no number\n"},
        WarningCase{"ExponentWithoutDigits", {{20, "E5"}},
                    "20: \"E5\" is read as 0 for ymwlt of deck line 20 (ymwlt); it has no digits before its "
                    "exponent\n"},
        WarningCase{"LoneSign", {{28, "-"}},
                    "28: \"-\" is read as 0 for ycsail0 of deck line 28 (ycsail0); it has no digits\n"},
        // One repeat group of a word is one warning.
        WarningCase{"RepeatedWord", {{22, "3*T"}},
                    "22: \"T\" is read as the logical true, -1, for crew wght of deck line 22 (the crew weight); a "
                    "word is no number\n"}),
    [](const auto& p) { return std::string(p.param.label); });

INSTANTIATE_TEST_SUITE_P(
    RestartDirectory, Warnings,
    ::testing::Values(
        WarningCase{"Blank", {{32, "   "}},
                    blank_restart + ", so a base run restarts from \"/r00a00\", in the root directory" + write_none},
        // The example is the first base run of the plan, whichever it is.
        with(WarningCase{"BlankWithUprightRunsOnly", {{32, ""}},
                         blank_restart + ", so a base run restarts from \"/ku\", in the root directory" + write_none},
             Matrix::upright_only),
        with(WarningCase{"BlankWithoutRuns", {{32, ""}}, blank_restart + ", in the root directory" + write_none},
             Matrix::empty),
        WarningCase{"Capitalised", {{32, "None"}},
                    "32: the restart directory \"None\" is not the word none (lower case, from the first column), so "
                    "a base run restarts from \"None/r00a00\"" + write_none},
        WarningCase{"IndentedWithATab", {{32, "\tnone"}},
                    "32: the restart directory \"\\x09none\" is not the word none (lower case, from the first "
                    "column), so a base run restarts from \"\\x09none/r00a00\"" + write_none},
        WarningCase{"None", {{32, "none"}}, ""},
        WarningCase{"NoneWithTrailingBlanks", {{32, "none  "}}, ""},
        WarningCase{"LongerWord", {{32, "nonex"}}, ""}),
    [](const auto& p) { return std::string(p.param.label); });

INSTANTIATE_TEST_SUITE_P(
    TooWide, Warnings,
    ::testing::Values(
        WarningCase{"Reference", {{6, "10.0 -123456"}},
                    "6: cref -123456 is too wide for its field in the GENERAL section and is written as "
                    "\"**********\"\n"},
        // 99999.99 is written 99999.9922, ten characters; the sign of
        // -99999.99 would be the eleventh.
        WarningCase{"SignTakesTheLastColumn", {{6, "99999.99 -99999.99"}},
                    "6: cref -99999.99 is too wide for its field in the GENERAL section and is written as "
                    "\"**********\"\n"},
        of_study_a(WarningCase{"Datum", {{6, "5.2 -12345 0.0"}},
                               "6: ydatum -12345 is too wide for its field in the GENERAL section and is written as "
                               "\"**********\"\n"}),
        WarningCase{"TabPoint", {{14, "2.125 -1.375 2.5 -123456"}},
                    "14: yktab2 -123456 is too wide for its field in the GENERAL section and is written as "
                    "\"**********\"\n"},
        WarningCase{"BallWeight", {{26, "-12345678 3.9 -1.4"}},
                    "26: ball wght -12345678 is too wide for its field in the WEIGHTS section and is written as "
                    "\"**********\"\n"},
        WarningCase{"Ymwlt", {{20, "-123456"}},
                    "20: ymwlt -123456 is too wide for its field (mwlt ywght) in the WEIGHTS section and is written "
                    "as \"**********\"\n"},
        WarningCase{"ViscosityInMicroUnits", {{10, "9.80665 999.1 0.5"}},
                    "10: visc 0.5 is too wide for its field in the GENERAL section and is written as "
                    "\"******e-06\"\n"},
        WarningCase{"ViscosityBelowHalfAUnit", {{10, "9.80665 999.1 4e-7"}},
                    "10: visc 4e-07 is written as \"0.e-06\" in the GENERAL section, which holds it in whole units "
                    "of 1e-6\n"},
        // Rounded to zero, a negative value loses its sign.
        WarningCase{"NegativeViscosityBelowHalfAUnit", {{10, "9.80665 999.1 -4e-7"}},
                    "10: visc -4e-07 is written as \"0.e-06\" in the GENERAL section, which holds it in whole "
                    "units of 1e-6\n"},
        // The frud is written only when present; the follow-ups write 0 in
        // place of every component integer, so the base runs alone warn.
        WarningCase{"AbsentComponent", {{18, "11 12 13 14 100000 16"}}, ""},
        with(WarningCase{"PresentComponent", {{18, "11 12 13 14 100000 16"}},
                         "18: icmpfr 100000 is too wide for its field (frud) in the NETWORK section and is written "
                         "as \"*****\"\n"},
             all_present),
        // The upright runs see no frud and no rudr.
        with(with(WarningCase{"RudderOfUprightRunsOnly", {{18, "11 12 13 14 15 100000"}}, ""}, all_present),
             Matrix::upright_only),
        with(WarningCase{"KeelOfUprightRunsOnly", {{18, "11 100000 13 14 15 16"}},
                         "18: icmpkl 100000 is too wide for its field (keel) in the NETWORK section and is written "
                         "as \"*****\"\n"},
             Matrix::upright_only),
        // No run, no file: nothing is written too wide.
        with(WarningCase{"NoRuns", {{6, "123456 2.25"}}, ""}, Matrix::empty),
        WarningCase{"CrewXOnceForItsThreeFields", {{22, "320.0 -123456 0.6"}},
                    "22: crew xwght -123456 is too wide for its field in the WEIGHTS section and is written as "
                    "\"**********\"\n"},
        WarningCase{"SailCentre", {{28, "-123456"}},
                    "28: ycsail0 -123456 is too wide for its field (ycsail) in the GENERAL section and is written "
                    "as \"**********\"\n"},
        // Fits at heel 60 (75000) and not upright: found at the base run of
        // heel 0 alone, which follows a base run of the same settings (no
        // keel, frud or rudr: no follow-up runs).
        with(with(WarningCase{"SailCentreAtALaterHeel", {{28, "150000"}},
                              "28: ycsail0 150000 is too wide for its field (ycsail) in the GENERAL section and is "
                              "written as \"**********\"\n"},
                  Matrix::heel_60_then_0),
             LConst{true, false, true, true, false, false, false}),
        // Warnings of every kind, in input line order.
        WarningCase{"InLineOrder",
                    {{32, ""}, {28, "123456"}, {6, "10.0 2.25 3"}},
                    "6: \"3\" is left over after the 2 values of deck line 6 (sref cref) and ignored; is a line "
                    "missing or out of place above?\n"
                    "28: ycsail0 123456 is too wide for its field (ycsail) in the GENERAL section and is written as "
                    "\"**********\"\n" +
                        blank_restart + ", so a base run restarts from \"/r00a00\", in the root directory" +
                        write_none}),
    [](const auto& p) { return std::string(p.param.label); });

// Beside the warnings: what the check shows for the values, whether a file
// holds them, and each run's restart record.
TEST(DeckCheck, ShownValuesWrittenValuesAndRestartRecords) {
    const DeckCheck c = check(study_b_deck(), *built_in_matrix(), fixed_component_flags);
    auto shown = [&c](DeckValue v) { return c.shown[static_cast<std::size_t>(v)]; };
    auto written = [&c](DeckValue v) { return c.written[static_cast<std::size_t>(v)]; };
    EXPECT_EQ(c.deck_name, "b.deck");
    EXPECT_EQ(c.lines.size(), 32u);
    EXPECT_EQ(shown(DeckValue::title), "Study B: restart series, fresh water");
    EXPECT_EQ(shown(DeckValue::sref), "10.0000");
    EXPECT_EQ(shown(DeckValue::visc), "1000.e-06");
    EXPECT_EQ(shown(DeckValue::icmpfr), "15");  // as an all-present run would write it
    EXPECT_EQ(shown(DeckValue::crew_xwght), "5.1000");
    EXPECT_EQ(shown(DeckValue::rstdir), "/data/restart");
    EXPECT_EQ(shown(DeckValue::xdatum), "");  // study B has no datum lines
    EXPECT_TRUE(written(DeckValue::icmprd));
    EXPECT_TRUE(written(DeckValue::rstdir));
    EXPECT_FALSE(written(DeckValue::icmpfr));
    EXPECT_FALSE(written(DeckValue::xdatum));
    EXPECT_EQ(c.restart_records,
              (std::vector<std::string>{"/data/restart/r00a00", "none", "/data/restart/r10a00", "none",
                                        "/data/restart/r10r01", "/data/restart/r10r02", "/data/restart/r10r03",
                                        "/data/restart/r20a00", "none", "/data/restart/r20r01",
                                        "/data/restart/r20r02", "/data/restart/r20r03"}));
}

// ---------------------------------------------------------------------------
// The deck-value map: a deck in which every value is distinct is written,
// and each value is looked for at its own record and columns of the base
// run's case input file, the places taken from the record layouts. What the
// check shows for the value must be the same text.

// Study A's layout (isavf 104 brings the datum line) with a value of its own
// in every field.
std::string deck_with_every_value() {
    return edited(study_a_deck(), {{2, "Map deck title"},
                                   {4, "104"},
                                   {6, "1.25 2.5 3.75"},
                                   {8, "11.5 12.25"},
                                   {10, "-13.5 14.25 15.75"},
                                   {12, "9.125 1016.5 17.0e-6"},
                                   {14, "1.0625 -1.125 1.1875 -1.25"},
                                   {16, "2.0625 -2.125 2.1875 -2.25"},
                                   {18, "3.0625 -3.125 3.1875 -3.25"},
                                   {20, "31 32 33 34 35 36"},
                                   {22, "0.4375"},
                                   {24, "401.5 5.5625 0.6875"},
                                   {26, "152.5 4.8125 8.9375"},
                                   {28, "953.5 3.3125 -1.4375"},
                                   {30, "10.5625"},
                                   {32, "/map/nets"},
                                   {34, "/map/restart"}});
}

// A value's place: record (from 1) and first column (from 1) of r00a00.dat,
// and the text it covers there; a text value fills its record whole.
struct Place {
    DeckValue value;
    std::size_t record;
    std::size_t column;
    std::string text;
    bool whole_record = false;
};

void PrintTo(const Place& p, std::ostream* os) { *os << field_name(p.value) << " at record " << p.record; }

Place text_record(DeckValue value, std::size_t record, std::string text) {
    return {value, record, 1, std::move(text), true};
}

// With isavf 104 and every component present, the base run r00a00 of one
// condition at heel 0: GENERAL records 1-51 (the datum pair at 12-13, the
// sail centre at 49), WEIGHTS 52-59 (mwlt to ball at 56-59), STRIPPING
// 60-67, NETWORK 68-86 (component records at 74, 76, ..., 86 in the order
// hull, keel, bulb, frud, rudr, wing, surf), ITERATION 87-93, DATASET from 94
// (the restart record at 98).
const std::vector<Place> every_place = {
    text_record(DeckValue::title, 3, "Map deck title"),
    {DeckValue::isavf, 7, 11, "       104"},
    {DeckValue::sref, 11, 31, "   11.5000"},
    {DeckValue::cref, 11, 41, "   12.2500"},
    {DeckValue::xdatum, 13, 1, "   1.25000"},
    {DeckValue::ydatum, 13, 11, "   2.50000"},
    {DeckValue::zdatum, 13, 21, "   3.75000"},
    {DeckValue::xfrnt, 15, 1, "    -13.50"},
    {DeckValue::xback, 15, 11, "     14.25"},
    {DeckValue::zside, 15, 21, "     15.75"},
    {DeckValue::grav, 15, 31, "   9.12500"},
    {DeckValue::dens, 15, 41, "    1016.5"},
    {DeckValue::visc, 15, 51, "   17.e-06"},
    {DeckValue::xftab1, 17, 1, "    1.0625"},
    {DeckValue::yftab1, 17, 11, "   -1.1250"},
    {DeckValue::xftab2, 17, 31, "    1.1875"},
    {DeckValue::yftab2, 17, 41, "   -1.2500"},
    {DeckValue::xktab1, 19, 1, "    2.0625"},
    {DeckValue::yktab1, 19, 11, "   -2.1250"},
    {DeckValue::xktab2, 19, 31, "    2.1875"},
    {DeckValue::yktab2, 19, 41, "   -2.2500"},
    {DeckValue::xrtab1, 21, 1, "    3.0625"},
    {DeckValue::yrtab1, 21, 11, "   -3.1250"},
    {DeckValue::xrtab2, 21, 31, "    3.1875"},
    {DeckValue::yrtab2, 21, 41, "   -3.2500"},
    {DeckValue::ycsail0, 49, 11, "   10.5625"},
    {DeckValue::ymwlt, 56, 31, "    0.4375"},
    {DeckValue::crew_wght, 57, 11, "     401.5"},
    {DeckValue::crew_xwght, 57, 21, "    5.5625"},
    {DeckValue::crew_xwght, 57, 51, "    5.5625"},  // xmin
    {DeckValue::crew_xwght, 57, 61, "    5.5625"},  // xmax
    {DeckValue::crew_ywght, 57, 31, "    0.6875"},
    {DeckValue::sail_wght, 58, 11, "     152.5"},
    {DeckValue::sail_xwght, 58, 21, "    4.8125"},
    {DeckValue::sail_ywght, 58, 31, "    8.9375"},
    {DeckValue::ball_wght, 59, 11, "     953.5"},
    {DeckValue::ball_xwght, 59, 21, "    3.3125"},
    {DeckValue::ball_ywght, 59, 31, "   -1.4375"},
    text_record(DeckValue::netdir, 70, "/map/nets"),
    {DeckValue::icmphl, 74, 6, "   31"},
    {DeckValue::icmpkl, 76, 6, "   32"},
    {DeckValue::icmpbl, 78, 6, "   33"},
    {DeckValue::icmpfr, 80, 6, "   35"},
    {DeckValue::icmprd, 82, 6, "   36"},
    {DeckValue::icmpwg, 84, 6, "   34"},
    text_record(DeckValue::rstdir, 98, "/map/restart/r00a00"),
};

TEST(DeckValueMap, EveryValueAtItsOwnPlaceAndShownAsWritten) {
    constexpr LConst all{true, true, true, true, true, true, true};
    auto matrix = empty_matrix();
    matrix->heelg[0] = 0.0f;
    matrix->nset[0] = 1;
    matrix->ncond(1, 1) = 1;
    matrix->speedm(1, 1, 1) = 6.0f;

    ScratchDir dir;
    ASSERT_EQ(run_in_process(dir.path(), deck_with_every_value(), *matrix, all), "");
    const Lines records = split_lines(read_file(dir / "r00a00.dat"));
    const DeckCheck c = check(deck_with_every_value(), *matrix, all);

    std::array<bool, deck_value_count> placed{};
    for (const Place& p : every_place) {
        SCOPED_TRACE(::testing::PrintToString(p));
        placed[static_cast<std::size_t>(p.value)] = true;
        ASSERT_LT(p.record, records.size() + 1);
        const std::string& record = records[p.record - 1];
        EXPECT_EQ(p.whole_record ? record : record.substr(p.column - 1, p.text.size()), p.text);

        std::string shown = p.text;
        if (!p.whole_record) shown.erase(0, shown.find_first_not_of(' '));
        if (p.value == DeckValue::rstdir) shown = "/map/restart";  // the directory, not the record
        EXPECT_EQ(c.shown[static_cast<std::size_t>(p.value)], shown);
        EXPECT_TRUE(c.written[static_cast<std::size_t>(p.value)]);
    }
    for (std::size_t k = 0; k < deck_value_count; ++k)
        EXPECT_TRUE(placed[k]) << field_name(static_cast<DeckValue>(k)) << " has no place in the table";
    EXPECT_TRUE(c.warnings.empty());
}

TEST(DeckCheck, ADeckThatDoesNotReadFails) {
    auto matrix = built_in_matrix();
    EXPECT_EQ(failure_of([&] { check(edited(study_b_deck(), {{4, "one"}}), *matrix, fixed_component_flags); }),
              "b.deck:4: unreadable item \"one\" while reading deck line 4, isavf");
}

}  // namespace
}  // namespace casegen::testing
