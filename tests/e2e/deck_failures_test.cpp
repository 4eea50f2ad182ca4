// Decks the program must refuse: cut short at every line of the layout,
// holding unreadable items, values that do not convert, integers and reals
// out of range. Each ends with status 1 and one diagnostic line naming the
// failure, standard input, the input line and the deck step, before any
// file is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace casegen::testing {
namespace {

// What each deck line holds, as its read is named in a diagnostic, for the
// deck without the datum lines.
const std::vector<std::string> layout{
    "the comment line before the case title",
    "the case title",
    "the comment line before isavf",
    "isavf",
    "the comment line before sref cref",
    "sref cref",
    "the comment line before xfrnt xback zside",
    "xfrnt xback zside",
    "the comment line before grav dens visc",
    "grav dens visc",
    "the comment line before the f tab points",
    "the f tab points (xftab1 yftab1 xftab2 yftab2)",
    "the comment line before the k tab points",
    "the k tab points (xktab1 yktab1 xktab2 yktab2)",
    "the comment line before the r tab points",
    "the r tab points (xrtab1 yrtab1 xrtab2 yrtab2)",
    "the comment line before the component integers",
    "the component integers (icmphl icmpkl icmpbl icmpwg icmpfr icmprd)",
    "the comment line before ymwlt",
    "ymwlt",
    "the comment line before the crew weight",
    "the crew weight (wght xwght ywght)",
    "the comment line before the sail weight",
    "the sail weight (wght xwght ywght)",
    "the comment line before the ball weight",
    "the ball weight (wght xwght ywght)",
    "the comment line before ycsail0",
    "ycsail0",
    "the comment line before the network database directory",
    "the network database directory",
    "the comment line before the restart directory",
    "the restart directory",
};

// The same with the two datum lines after isavf.
std::vector<std::string> datum_layout() {
    std::vector<std::string> l = layout;
    l.insert(l.begin() + 4, {"the comment line before the datum point", "the datum point (xdatum ydatum zdatum)"});
    return l;
}

// The deck with its line n (counted from 1) replaced.
std::string with_deck_line(const std::string& deck, std::size_t n, const std::string& line) {
    return join_lines(with_line(split_lines(deck), n, line));
}

void expect_refused(const std::string& deck, const std::string& diagnostic) {
    ScratchDir dir;
    ProgramResult result = run_program(dir.path(), deck);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, diagnostic + "\n");
    EXPECT_TRUE(list_dir(dir.path()).empty()) << "a refused deck must leave the directory empty";
}

// The deck cut after 0, 1, 2, ... lines: the read of the next line meets the
// end of the input. The last line kept is tried with and without its newline.
struct CutCase {
    const char* name;
    std::string (*deck)();
    std::vector<std::string> (*steps)();
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutDeck : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutDeck, EndOfInputAtEveryLine) {
    const std::vector<std::string> lines = split_lines(GetParam().deck());
    const std::vector<std::string> steps = GetParam().steps();
    ASSERT_EQ(lines.size(), steps.size());
    for (std::size_t kept = 0; kept < lines.size(); ++kept) {
        const std::string n = std::to_string(kept + 1);
        const std::string diagnostic = "casegen: standard input:" + n + ": end of input while reading deck line " +
                                       n + ", " + steps[kept];
        for (bool final_newline : {true, false}) {
            if (kept == 0 && !final_newline) continue;
            SCOPED_TRACE("lines kept: " + std::to_string(kept) + (final_newline ? "" : ", no final newline"));
            expect_refused(join_lines(lines, kept, final_newline), diagnostic);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ExampleDecks, CutDeck,
                         ::testing::Values(CutCase{"DatumCase", study_a_deck, datum_layout},
                                           CutCase{"NoDatum", study_b_deck, [] { return layout; }}),
                         [](const auto& p) { return std::string(p.param.name); });

// Bad items in value lines, with the whole diagnostic line. Line numbers are
// those of the deck without the datum lines (study B).
struct BadValueCase {
    std::size_t line;
    const char* text;
    const char* diagnostic;
    const char* following = nullptr;  // replaces the next line too when given
};

void PrintTo(const BadValueCase& c, std::ostream* os) {
    *os << "line " << c.line << ": ";
    for (const char* p = c.text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 32 && byte < 127) {
            *os << *p;
        } else {
            *os << "\\x" << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 15];
        }
    }
}

class BadValue : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(BadValue, WholeDiagnosticLine) {
    const BadValueCase& c = GetParam();
    std::string deck = with_deck_line(study_b_deck(), c.line, c.text);
    if (c.following != nullptr) deck = with_deck_line(deck, c.line + 1, c.following);
    expect_refused(deck, c.diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    Representative, BadValue,
    ::testing::Values(
        BadValueCase{4, "#4",
                     "casegen: standard input:4: unreadable item \"#4\" while reading deck line 4, isavf"},
        BadValueCase{4, "-",
                     "casegen: standard input:4: value not convertible \"-\" while reading deck line 4, isavf"},
        BadValueCase{4, "E5",
                     "casegen: standard input:4: value not convertible \"E5\" while reading deck line 4, isavf"},
        BadValueCase{4, "2147483648",
                     "casegen: standard input:4: value not convertible \"2147483648\" while reading deck line 4, "
                     "isavf"},
        BadValueCase{4, "-2147483649",
                     "casegen: standard input:4: value not convertible \"-2147483649\" while reading deck line 4, "
                     "isavf"},
        BadValueCase{6, "1e39 2.25",
                     "casegen: standard input:6: value not convertible \"1e39\" while reading deck line 6, sref "
                     "cref"},
        BadValueCase{6, "10.0 -1e39",
                     "casegen: standard input:6: value not convertible \"-1e39\" while reading deck line 6, sref "
                     "cref"},
        BadValueCase{12, "1.25 -0.4 ? 1.75",
                     "casegen: standard input:12: unreadable item \"?\" while reading deck line 12, the f tab "
                     "points (xftab1 yftab1 xftab2 yftab2)"},
        BadValueCase{16, "8.75 *0.45 9.05 -1.55",
                     "casegen: standard input:16: unreadable item \"*0.45\" while reading deck line 16, the r tab "
                     "points (xrtab1 yrtab1 xrtab2 yrtab2)"},
        BadValueCase{18, "11 12 13 14 15 +",
                     "casegen: standard input:18: value not convertible \"+\" while reading deck line 18, the "
                     "component integers (icmphl icmpkl icmpbl icmpwg icmpfr icmprd)"},
        // Too few values: the read goes on into the next line, a comment,
        // whose first word is then the unreadable item.
        BadValueCase{18, "11 12 13 14 15",
                     "casegen: standard input:19: unreadable item \"mwlt\" while reading deck line 18, the "
                     "component integers (icmphl icmpkl icmpbl icmpwg icmpfr icmprd); line 18 holds only 5 of its "
                     "6 values, so the read went on to the next line",
                     "mwlt y"},
        BadValueCase{22, "320.0 \x01 0.6",
                     "casegen: standard input:22: unreadable item \"\\x01\" while reading deck line 22, the crew "
                     "weight (wght xwght ywght)"}),
    [](const auto& p) { return "Case" + std::to_string(p.index) + "Line" + std::to_string(p.param.line); });

// The same kinds of failure across every value line of both layouts, checked
// by shape: the prefix with the input line, the failure words and the step
// with its deck line.
struct ShapeCase {
    const char* label;
    const char* item;           // put first on the value line
    const char* failure;        // the failure words, up to the item's text
    bool integer_targets_only;  // the item converts for a real target
    bool real_targets_only;     // the item converts for an integer target
    bool needs_second_target;   // the item is a good value followed by a bad one
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.item; }

std::vector<std::size_t> value_lines(bool datum) {
    std::vector<std::size_t> lines{4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    if (datum) {
        for (std::size_t& l : lines)
            if (l > 4) l += 2;
        lines.push_back(6);
    }
    return lines;
}

bool has_integer_targets(std::size_t line, bool datum) {
    const std::size_t shift = datum ? 2 : 0;
    return line == 4 || line == 18 + shift;
}

bool has_one_target(std::size_t line, bool datum) {
    const std::size_t shift = datum ? 2 : 0;
    return line == 4 || line == 20 + shift || line == 28 + shift;
}

class BadValueShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BadValueShape, OnEveryValueLine) {
    const ShapeCase& c = GetParam();
    for (bool datum : {true, false}) {
        const std::string deck = datum ? study_a_deck() : study_b_deck();
        const std::vector<std::string> steps = datum ? datum_layout() : layout;
        for (std::size_t line : value_lines(datum)) {
            const bool integer = has_integer_targets(line, datum);
            if ((c.integer_targets_only && !integer) || (c.real_targets_only && integer)) continue;
            if (c.needs_second_target && has_one_target(line, datum)) continue;
            SCOPED_TRACE(std::string(datum ? "datum deck" : "deck") + " line " + std::to_string(line));
            const std::string bad_line = std::string(c.item) + " " + split_lines(deck)[line - 1];
            ScratchDir dir;
            ProgramResult result = run_program(dir.path(), with_deck_line(deck, line, bad_line));
            EXPECT_EQ(result.exit_status, 1);
            const std::string n = std::to_string(line);
            const std::string prefix = "casegen: standard input:" + n + ": " + c.failure;
            const std::string suffix = " while reading deck line " + n + ", " + steps[line - 1] + "\n";
            const std::string& err = result.standard_error;
            EXPECT_EQ(err.compare(0, prefix.size(), prefix), 0) << err;
            ASSERT_GE(err.size(), suffix.size());
            EXPECT_EQ(err.substr(err.size() - suffix.size()), suffix) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
            EXPECT_TRUE(list_dir(dir.path()).empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadValueShape,
    ::testing::Values(
        ShapeCase{"UnreadableBang", "!", "unreadable item \"!\"", false, false, false},
        ShapeCase{"UnreadableWord", "abc", "unreadable item \"abc\"", false, false, false},
        ShapeCase{"UnreadableAfterARepeatCountOfZero", "0*5", "unreadable item \"*5\"", false, false, true},
        ShapeCase{"LoneSignForAnInteger", "-", "value not convertible \"-\"", true, false, false},
        ShapeCase{"IntegerTooLarge", "2147483648", "value not convertible \"2147483648\"", true, false, false},
        ShapeCase{"IntegerExponentTooLarge", "1e10", "value not convertible \"1e10\"", true, false, false},
        ShapeCase{"RealTooLarge", "1e39", "value not convertible \"1e39\"", false, true, false},
        ShapeCase{"RealTooLargeInDigits", "340282356779733661637539395458142568449",
                  "value not convertible \"34028235677973366163753", false, true, false}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace casegen::testing
