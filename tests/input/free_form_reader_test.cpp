// Reading the setup deck: free-form value reads, reads without targets and
// whole-line reads, their conversions and their diagnostics.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/param_names.hpp"
#include "support/text_lines.hpp"
#include "base/failure.hpp"
#include "input/free_form_reader.hpp"
#include "input/line_input.hpp"

namespace casegen {
namespace {

using testing::failure_of;
using testing::padded;

// What a target holds when the read leaves it alone.
constexpr float unchanged = -777.0f;
// Integer counterpart of `unchanged`. No row may expect it as a converted value, or a skipped
// target could not be told from a written one.
constexpr std::int32_t unchanged_int = -777;
// Goes into each message after "while reading"; the expected messages below spell it out, so the
// two must change together.
constexpr const char* step = "the test line";

// A deck and the reader over it. `input` is declared before `reader` because members are built in
// declaration order and the reader is constructed from the input. Successive calls on one Deck
// carry on where the previous read stopped, which is how the tests see what a read consumed.
struct Deck {
    explicit Deck(std::string text) : input(LineInput::from_text(std::move(text))), reader(input) {}
    LineInput input;
    FreeFormReader reader;

    // Reads n reals in one read. Each Target is built from an element of `values` and the reader
    // writes through it, so the vector has its full size before the targets are made and is not
    // resized afterwards. Elements for null items, or beyond a slash, come back as `unchanged`.
    std::vector<float> reals(std::size_t n) {
        std::vector<float> values(n, unchanged);
        std::vector<Target> targets(values.begin(), values.end());
        reader.read_values(targets, step);
        return values;
    }
    // Same scheme as reals(), but the element type makes the reader apply its integer conversion,
    // which truncates and has a narrower range.
    std::vector<std::int32_t> integers(std::size_t n) {
        std::vector<std::int32_t> values(n, unchanged_int);
        std::vector<Target> targets(values.begin(), values.end());
        reader.read_values(targets, step);
        return values;
    }
    // Reads one whole line. The result is copied into a string because `field` ends with this
    // call. Short lines come back filled up to the field's width, hence padded() in the
    // expectations.
    std::string text() {
        TextField field;
        reader.read_text(field, step);
        return std::string(field.view());
    }
};

// One line and the values it must give. The length of `expected` is also the number of targets, so
// a row with fewer values than the line has items checks that the surplus is ignored.
struct RealRow {
    const char* line;
    std::vector<float> expected;
};

class RealRead : public ::testing::TestWithParam<RealRow> {};

// Compares with exact float equality, without a tolerance. Since 0.0f equals -0.0f, the sign of a
// zero is not checked here.
TEST_P(RealRead, Gives) {
    Deck deck(GetParam().line);
    EXPECT_EQ(deck.reals(GetParam().expected.size()), GetParam().expected)
        << '"' << GetParam().line << '"';
}

// Marks a target in the tables that the read must leave alone.
constexpr float u = unchanged;

// A sign straight after digits starts an exponent without a letter: "1.5-3" is 1.5e-3 and "12+2"
// is 1200. "12abc" succeeds only because one target is asked for; with two, "abc" is an unreadable
// second item (see Unreadable). In "T/ 5.0" the slash ends the word and then the read. "1.5- 2.0"
// stands twice with different target counts, so the line alone would not give the unique test
// names gtest needs.
INSTANTIATE_TEST_SUITE_P(
    Values, RealRead,
    ::testing::Values(
        RealRow{"7", {7.0f}},
        RealRow{"1.5E3 2d-4 1e5 1.5-3 12+2 -.5 3. +7 0.0",
                {1500.0f, 2.0e-4f, 1.0e5f, 1.5e-3f, 1200.0f, -0.5f, 3.0f, 7.0f, 0.0f}},
        RealRow{"1.0\t2.0", {1.0f, 2.0f}},
        RealRow{"1.0 2.0\r", {1.0f, 2.0f}},  // complete before the carriage return
        RealRow{"12abc", {12.0f}},
        // An exponent letter without digits ends the number; so does a sign
        // that no digit follows, which then begins the next item.
        RealRow{"1.5e", {1.5f}},
        RealRow{"1.5E 2.0", {1.5f, 2.0f}},
        RealRow{"1.5E+ 2.0", {1.5f, 2.0f}},
        RealRow{"1.5- 2.0", {1.5f, 0.0f}},
        RealRow{"1.5- 2.0", {1.5f, 0.0f, 2.0f}},
        // A sign, a point or an exponent letter without digits is 0.
        RealRow{"- + . +. -. E5 d", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        // Logical words; the rest of the word is skipped.
        RealRow{"T .TRUE. F .false. tx9 Fred .t", {-1.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -1.0f}},
        RealRow{".t,2.0", {-1.0f, 2.0f}},
        RealRow{"T/ 5.0", {-1.0f, u}}),
    [](const auto& p) { return testing::row_name(p.index, p.param.line); });

// Blanks around a comma belong to that one separator, and a second comma makes a null item. A line
// end separates too, but only if no comma has done so: in "1.0\n,3.0" the line end closes 1.0, so
// the comma stands for a null and the result is 1, unchanged, 3. In "1.0,\n3.0 4.0" the comma has
// already closed 1.0 and the line end adds nothing.
INSTANTIATE_TEST_SUITE_P(
    SeparatorsAndLines, RealRead,
    ::testing::Values(
        RealRow{"1.0 2.0 3.0", {1.0f, 2.0f}},
        RealRow{"5.0\n6.0, 7.0", {5.0f, 6.0f, 7.0f}},
        RealRow{"1.0 / 9.0", {1.0f, u, u}},
        RealRow{"1.0\n/ 9.0", {1.0f, u, u}},
        RealRow{"/", {u}},
        RealRow{",2.0", {u, 2.0f}},
        RealRow{",,3.0", {u, u, 3.0f}},
        RealRow{"1.0,,3.0", {1.0f, u, 3.0f}},
        RealRow{"1.0 , , 3.0", {1.0f, u, 3.0f}},
        RealRow{"1.0 ,2.0", {1.0f, 2.0f}},
        RealRow{"1.0,,,4.0", {1.0f, u, u, 4.0f}},
        RealRow{"1.0\n,3.0", {1.0f, u, 3.0f}},
        RealRow{"1.0,\n3.0 4.0", {1.0f, 3.0f, 4.0f}},
        RealRow{"1.0,\n,3.0", {1.0f, u, 3.0f}},
        // Empty and blank lines are passed over.
        RealRow{"\n   \n1.0\n\n\t\n2.0", {1.0f, 2.0f}},
        // A line end ends a value: it cannot continue on the next line.
        RealRow{"1.\n5", {1.0f, 5.0f}},
        RealRow{"-\n5", {0.0f, 5.0f}}),
    [](const auto& p) { return testing::row_name(p.index, p.param.line); });

// A count directly followed by an asterisk and a value repeats the value; with a separator after
// the asterisk it gives that many nulls. That separator closes the group, so "2*,4.0" puts 4.0 in
// the third target, not the fourth. A count larger than the targets left is cut off, as in "3*5 7"
// with two targets. Zero, signed numbers and a number with a blank before the asterisk are no
// counts; those rows ask for one target because the "*5" left over is unreadable.
INSTANTIATE_TEST_SUITE_P(
    RepeatCounts, RealRead,
    ::testing::Values(
        RealRow{"3*0.5", {0.5f, 0.5f, 0.5f}},
        RealRow{"2*,4.0", {u, u, 4.0f}},
        RealRow{"2* 4.0", {u, u, 4.0f}},
        RealRow{"2*\t4.0", {u, u, 4.0f}},
        RealRow{"2*\n4.0", {u, u, 4.0f}},
        RealRow{"1*/ 4.0", {u, u, u}},
        RealRow{"2*5 7", {5.0f, 5.0f, 7.0f}},
        RealRow{"3*5 7", {5.0f, 5.0f}},
        RealRow{"4*", {u, u}},
        RealRow{"2*1.5-3", {1.5e-3f, 1.5e-3f}},
        RealRow{"2*-1.5,2*T", {-1.5f, -1.5f, -1.0f, -1.0f}},
        // Not repeat counts: the number is a value of its own.
        RealRow{"0*5", {0.0f}},
        RealRow{"-2*5", {-2.0f}},
        RealRow{"+2*5", {2.0f}},
        RealRow{"3 *5", {3.0f}}),
    [](const auto& p) { return testing::row_name(p.index, p.param.line); });

// Integer form of RealRow; here too the length of `expected` sets the number of targets.
struct IntegerRow {
    const char* line;
    std::vector<std::int32_t> expected;
};

class IntegerRead : public ::testing::TestWithParam<IntegerRow> {};

TEST_P(IntegerRead, Gives) {
    Deck deck(GetParam().line);
    EXPECT_EQ(deck.integers(GetParam().expected.size()), GetParam().expected)
        << '"' << GetParam().line << '"';
}

// Truncation comes before the range check and works on the decimal digits, not on a double.
// "2.99999999999999999999" would round to 3 as a double but must give 2. "21474836479e-1" is
// 2147483647.9, which still fits once its fraction is dropped. As with reals, "1e" is 1 because
// the letter has no digits after it.
INSTANTIATE_TEST_SUITE_P(
    Values, IntegerRead,
    ::testing::Values(
        IntegerRow{"12 -3 +7 007 0", {12, -3, 7, 7, 0}},
        IntegerRow{"2147483647 -2147483648", {2147483647, std::numeric_limits<std::int32_t>::min()}},
        // Real forms are truncated toward zero from their exact decimal value.
        IntegerRow{"7.9 -2.9 -0.5 5e-1 2.5d1 1E0 1e", {7, -2, 0, 0, 25, 1, 1}},
        IntegerRow{"2.99999999999999999999", {2}},
        IntegerRow{"2147483647.99999999999", {2147483647}},
        IntegerRow{"21474836479e-1", {2147483647}},
        IntegerRow{"0.000000000000000000001e22", {10}},
        IntegerRow{"1e5 1.5-3 12+2", {100000, 0, 1200}},
        IntegerRow{"T .TRUE. F .false.", {-1, -1, 0, 0}},
        IntegerRow{"3*-4", {-4, -4, -4}},
        IntegerRow{"12abc", {12}},
        IntegerRow{",5", {unchanged_int, 5}}),
    [](const auto& p) { return testing::row_name(p.index, p.param.line); });

// Each item is converted by the kind of the target it meets: 2.5 and 4.75 are truncated for the
// integers, 3 becomes 3.0f, and T gives -1.0f. No expected value is 0, so a target left unwritten
// would show.
TEST(FreeFormRead, TargetsOfBothKindsInOneRead) {
    Deck deck("2.5 3 4.75 T\n");
    std::int32_t i1 = 0, i2 = 0;
    float r1 = 0.0f, r2 = 0.0f;
    deck.reader.read_values({i1, r1, i2, r2}, step);
    EXPECT_EQ(i1, 2);
    EXPECT_EQ(r1, 3.0f);
    EXPECT_EQ(i2, 4);
    EXPECT_EQ(r2, -1.0f);
}

// The midpoint above 1 is 1 + 2^-24 = 1.000000059604644775390625. The first text lies about 5e-18
// above it, far less than the spacing of doubles there (about 2.2e-16), so the double is the
// midpoint itself. The second lies just below 1 + 3 * 2^-24 in the same way. The last row is
// slightly above the largest single but still rounds down to it, while 3.40282357e38 is past the
// limit and fails under NotConvertible.
TEST(FreeFormRead, RealsAreConvertedToDoubleAndThenRoundedToSingle) {
    struct Row {
        const char* text;
        std::uint32_t bits;
    };
    // The first two lie just off a midpoint between two singles; to double
    // they round onto the midpoint, which then goes to the even single. A
    // direct conversion would give 0x3f800001 for both.
    for (Row row : {Row{"1.00000005960464478", 0x3f800000u},
                    Row{"1.00000017881393432", 0x3f800002u},
                    Row{"0.1", 0x3dcccccdu},
                    Row{"-0.1", 0xbdcccccdu},
                    Row{"3.40282356e38", 0x7f7fffffu}}) {  // largest single
        Deck deck(row.text);
        // Bit patterns are compared so that neighbouring singles, and the signs of values, are
        // told apart exactly.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(deck.reals(1)[0]), row.bits) << row.text;
    }
}

TEST(FreeFormRead, WhatIsLeftOnTheLastLineIsDropped) {
    Deck deck("1.0 2.0 3.0\n4.0 5.0\n3*6 9\n8\n");
    EXPECT_EQ(deck.reals(2), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(deck.reals(1), (std::vector<float>{4.0f}));
    // Two targets take two of the three repeats. The third repeat is dropped along with the 9, so
    // nothing of the count carries over into the next read.
    EXPECT_EQ(deck.reals(2), (std::vector<float>{6.0f, 6.0f}));
    EXPECT_EQ(deck.reals(1), (std::vector<float>{8.0f}));
}

TEST(FreeFormRead, SlashEndsTheReadAndTheNextStartsOnTheNextLine) {
    Deck deck("1.0 / 9.0\n2.0\n");
    EXPECT_EQ(deck.reals(3), (std::vector<float>{1.0f, u, u}));
    EXPECT_EQ(deck.reals(1), (std::vector<float>{2.0f}));
}

TEST(FreeFormRead, BlankLineIsPassedOverByAValueReadButConsumedBySkipLine) {
    Deck values("1.0\n   \n2.0\n3.0\n");
    EXPECT_EQ(values.reals(1), (std::vector<float>{1.0f}));
    EXPECT_EQ(values.reals(1), (std::vector<float>{2.0f}));

    // The fourth line makes the difference visible: if skip_line passed over the blank line as a
    // value read does, it would take 2.0 and the next read would give 3.0.
    Deck skipped("1.0\n   \n2.0\n3.0\n");
    EXPECT_EQ(skipped.reals(1), (std::vector<float>{1.0f}));
    skipped.reader.skip_line(step);
    EXPECT_EQ(skipped.reals(1), (std::vector<float>{2.0f}));
}

TEST(FreeFormRead, SkipLineConsumesExactlyOneLineWhateverItHolds) {
    // The second line holds items that a value read would reject or stop at, and the first and
    // third are empty. Three skips must land exactly on the 4.
    Deck deck("\n1 2 3 'x' / * #\n\n4\n");
    deck.reader.skip_line(step);
    deck.reader.skip_line(step);
    deck.reader.skip_line(step);
    EXPECT_EQ(deck.integers(1), (std::vector<std::int32_t>{4}));
}

TEST(FreeFormRead, LastLineWithoutNewlineIsAnOrdinaryLine) {
    Deck deck("1\n2");
    EXPECT_EQ(deck.integers(1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(deck.integers(1), (std::vector<std::int32_t>{2}));
    // Both lines have been consumed, with or without a newline, so the end is reported on the line
    // after the last one, 3.
    EXPECT_EQ(failure_of([&] { deck.integers(1); }),
              "standard input:3: end of input while reading the test line");
}

TEST(WholeLineRead, KeepsTheLineAsItStands) {
    Deck deck("  lead, a/b 'q' \"r\" 3*4 ! \t\nab\rc\n\n\n  \nlast");
    EXPECT_EQ(deck.text(), padded("  lead, a/b 'q' \"r\" 3*4 ! \t"));
    EXPECT_EQ(deck.text(), padded("ab\rc"));
    EXPECT_EQ(deck.text(), padded(""));
    EXPECT_EQ(deck.text(), padded(""));
    EXPECT_EQ(deck.text(), padded("  "));
    EXPECT_EQ(deck.text(), padded("last"));
    EXPECT_EQ(failure_of([&] { deck.text(); }),
              "standard input:7: end of input while reading the test line");
}

TEST(WholeLineRead, KeepsTheFirst255CharactersAndDropsTheRest) {
    std::string line;
    // Cycling through the alphabet makes a shifted cut show up, which a run of one letter would
    // hide. The 45 characters beyond 255 must not turn up in the next read.
    for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
    Deck deck(line + "\nnext\n");
    EXPECT_EQ(deck.text(), line.substr(0, 255));
    EXPECT_EQ(deck.text(), padded("next"));
}

TEST(WholeLineRead, NulIsAnOrdinaryCharacter) {
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // NUL and hold only "a".
    Deck deck(std::string("a\0b\n", 4));
    EXPECT_EQ(deck.text(), padded(std::string("a\0b", 3)));
}

// Lines far longer than any internal buffer, for all three kinds of read.
class LongLine : public ::testing::Test {
protected:
    // Must stay well above LineInput::longest_take. ItemsAcrossTheFirstBuffer resizes its line to
    // this length, and a smaller value would cut off the items instead of padding after them.
    static constexpr std::size_t length = 200000;
};

TEST_F(LongLine, ItemsAcrossTheFirstBuffer) {
    // Each item is placed so that it straddles the end of the input's first
    // buffer, at every possible split; it must read as one item all the same.
    struct Item {
        const char* text;
        float value;
    };
    for (Item item : {Item{"1234567.5", 1234567.5f}, Item{".TRUE.", -1.0f}, Item{"1.5e-3", 1.5e-3f},
                      Item{"12+2", 1200.0f}}) {
        std::size_t size = std::string_view(item.text).size();
        for (std::size_t split = 1; split < size; ++split) {
            SCOPED_TRACE(std::string(item.text) + " split after " + std::to_string(split));
            // With this many blanks in front, the first `split` characters of the item end at
            // offset longest_take + 2 whatever the split: split 1 leaves longest_take + 1 blanks,
            // split 3 leaves longest_take - 1.
            std::string line(LineInput::longest_take + 2 - split, ' ');
            line += item.text;
            line += " 3.25";
            line.resize(length, ' ');
            // The 99 stands at the far end of the long first line. Both reals are found before it,
            // so it has to be dropped with the rest of that line and the integer read must give 7.
            Deck deck(line + "99\n7\n");
            std::vector<float> values;
            std::vector<std::int32_t> next;
            // Running both reads inside failure_of turns a failure into a mismatch that shows its
            // message, and the trace above names the item and split. The results are declared
            // outside so they can be checked afterwards.
            EXPECT_EQ(failure_of([&] {
                          values = deck.reals(2);
                          next = deck.integers(1);
                      }),
                      "<no failure>");
            EXPECT_EQ(values, (std::vector<float>{item.value, 3.25f}));
            EXPECT_EQ(next, (std::vector<std::int32_t>{7}));
        }
    }
}

// The value follows 200000 blanks and ends right at the newline. The second read checks that this
// line end was still recognised.
TEST_F(LongLine, ValueAtTheVeryEnd) {
    Deck deck(std::string(length, ' ') + "4.5\n6\n");
    EXPECT_EQ(deck.reals(1), (std::vector<float>{4.5f}));
    EXPECT_EQ(deck.integers(1), (std::vector<std::int32_t>{6}));
}

TEST_F(LongLine, LongNumber) {
    // 1 followed by 100000 zeros, scaled back down by its exponent.
    Deck deck("1" + std::string(100000, '0') + "e-100000 0." + std::string(100000, '0') + "1e100001\n");
    // Neither the digits nor the exponent fits a double alone; only together do they give 1. The
    // second item is 1e-100001 scaled by 1e100001. Range can therefore be judged only after the
    // two are combined.
    EXPECT_EQ(deck.reals(2), (std::vector<float>{1.0f, 1.0f}));
}

// The run of x would be unreadable as an item. Once its target is filled, the read passes over the
// rest of the line without interpreting it.
TEST_F(LongLine, RestOfTheLineIsDropped) {
    Deck deck("1.0 " + std::string(length, 'x') + "\n2.0\n");
    EXPECT_EQ(deck.reals(1), (std::vector<float>{1.0f}));
    EXPECT_EQ(deck.reals(1), (std::vector<float>{2.0f}));
}

TEST_F(LongLine, WholeLineRead) {
    std::string line(length, 'a');
    // Index 254 is the last of the 255 characters kept, so a cut that is one short or shifted
    // loses or moves the 'z'.
    line[254] = 'z';
    Deck deck(line + "\nnext\n");
    EXPECT_EQ(deck.text(), line.substr(0, 255));
    EXPECT_EQ(deck.text(), padded("next"));
}

// As a number these digits would be far out of range; skip_line never converts them.
TEST_F(LongLine, SkipLine) {
    Deck deck(std::string(length, '9') + "\n5\n");
    deck.reader.skip_line(step);
    EXPECT_EQ(deck.integers(1), (std::vector<std::int32_t>{5}));
}

// A deck, the read made on it and the complete message it must end with. The kind matters because
// one text can fail differently: "E5" is 0 for a real target but not convertible for an integer
// one.
struct FailureRow {
    const char* deck;
    enum Kind { reals, integers } kind;
    std::size_t targets;
    const char* message;
};

class ReadFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(ReadFailure, EndsWith) {
    const FailureRow& row = GetParam();
    Deck deck(row.deck);
    EXPECT_EQ(failure_of([&] {
                  if (row.kind == FailureRow::reals) deck.reals(row.targets);
                  else deck.integers(row.targets);
              }),
              row.message)
        << '"' << row.deck << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Unreadable, ReadFailure,
    ::testing::Values(
        FailureRow{"abc", FailureRow::reals, 1,
                   "standard input:1: unreadable item \"abc\" while reading the test line"},
        FailureRow{"1.0 #", FailureRow::reals, 2,
                   "standard input:1: unreadable item \"#\" while reading the test line"},
        FailureRow{"!", FailureRow::reals, 1,
                   "standard input:1: unreadable item \"!\" while reading the test line"},
        FailureRow{";", FailureRow::integers, 1,
                   "standard input:1: unreadable item \";\" while reading the test line"},
        FailureRow{"=1", FailureRow::integers, 1,
                   "standard input:1: unreadable item \"=1\" while reading the test line"},
        FailureRow{"?", FailureRow::reals, 1,
                   "standard input:1: unreadable item \"?\" while reading the test line"},
        FailureRow{"*", FailureRow::reals, 1,
                   "standard input:1: unreadable item \"*\" while reading the test line"},
        FailureRow{"12abc", FailureRow::integers, 2,
                   "standard input:1: unreadable item \"abc\" while reading the test line"},
        FailureRow{"'text'", FailureRow::reals, 1,
                   "standard input:1: unreadable item \"'text'\" while reading the test line"},
        FailureRow{"(1.0,2.0)", FailureRow::reals, 2,
                   "standard input:1: unreadable item \"(1.0\" while reading the test line"},
        // An asterisk that is not part of a repeat count begins an item.
        FailureRow{"0*5", FailureRow::reals, 2,
                   "standard input:1: unreadable item \"*5\" while reading the test line"},
        FailureRow{"-2*5", FailureRow::integers, 2,
                   "standard input:1: unreadable item \"*5\" while reading the test line"},
        FailureRow{"3 *5", FailureRow::integers, 2,
                   "standard input:1: unreadable item \"*5\" while reading the test line"},
        FailureRow{"2*abc", FailureRow::reals, 2,
                   "standard input:1: unreadable item \"abc\" while reading the test line"},
        // "d", a real of no digits, then "atum": shown as the word it is.
        FailureRow{"datum", FailureRow::reals, 2,
                   "standard input:1: unreadable item \"datum\" while reading the test line"},
        // The line number is the one the item stands on.
        FailureRow{"1.0\n\n2.0 3.0\nxyz 4.0", FailureRow::reals, 4,
                   "standard input:4: unreadable item \"xyz\" while reading the test line; line 1 holds only 1 of "
                   "its 4 values, so the read went on to the next line"}),
    [](const auto& p) { return testing::row_name(p.index, p.param.deck); });

// These items have the form of a value, but the target cannot take it. Signs, points and exponent
// letters without digits are 0 for reals and an error for integers, so "datum" fails here on its
// first letter, while a real target takes "d" as 0 and only "atum" is unreadable. 2147483648 and
// -2147483649 are each one past the integer range; 1e39 fits a double but not a single.
INSTANTIATE_TEST_SUITE_P(
    NotConvertible, ReadFailure,
    ::testing::Values(
        FailureRow{"-", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"-\" while reading the test line"},
        FailureRow{"+ 5", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"+\" while reading the test line"},
        FailureRow{".", FailureRow::integers, 1,
                   "standard input:1: value not convertible \".\" while reading the test line"},
        FailureRow{"+.", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"+.\" while reading the test line"},
        FailureRow{"-.", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"-.\" while reading the test line"},
        FailureRow{"E5", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"E5\" while reading the test line"},
        // A word that begins like a number without digits is shown whole.
        FailureRow{"datum point", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"datum\" (a word, not a number) while reading the test "
                   "line"},
        FailureRow{"1.5- 2", FailureRow::integers, 2,
                   "standard input:1: value not convertible \"-\" while reading the test line"},
        FailureRow{"2147483648", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"2147483648\" while reading the test line"},
        FailureRow{"-2147483649", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"-2147483649\" while reading the test line"},
        FailureRow{"2.5e9", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"2.5e9\" while reading the test line"},
        FailureRow{"99999999999999999999", FailureRow::integers, 1,
                   "standard input:1: value not convertible \"99999999999999999999\" while reading "
                   "the test line"},
        FailureRow{"1e39", FailureRow::reals, 1,
                   "standard input:1: value not convertible \"1e39\" while reading the test line"},
        FailureRow{"-1e39", FailureRow::reals, 1,
                   "standard input:1: value not convertible \"-1e39\" while reading the test line"},
        FailureRow{"3.40282357e38", FailureRow::reals, 1,
                   "standard input:1: value not convertible \"3.40282357e38\" while reading the test "
                   "line"},
        FailureRow{"1.0\n1e400", FailureRow::reals, 2,
                   "standard input:2: value not convertible \"1e400\" while reading the test line; line 1 holds "
                   "only 1 of its 2 values, so the read went on to the next line"}),
    [](const auto& p) { return testing::row_name(p.index, p.param.deck); });

INSTANTIATE_TEST_SUITE_P(
    EndOfInput, ReadFailure,
    ::testing::Values(
        FailureRow{"", FailureRow::reals, 1,
                   "standard input:1: end of input while reading the test line"},
        FailureRow{"1.0\n", FailureRow::reals, 2,
                   "standard input:2: end of input while reading the test line; line 1 holds only 1 of its 2 "
                   "values, so the read went on to the next line"},
        FailureRow{"1.0\n  \n\n", FailureRow::reals, 2,
                   "standard input:4: end of input while reading the test line; line 1 holds only 1 of its 2 "
                   "values, so the read went on to the next line"},
        FailureRow{"2*", FailureRow::integers, 3,
                   "standard input:2: end of input while reading the test line; line 1 holds only 2 of its 3 "
                   "values, so the read went on to the next line"}),
    [](const auto& p) { return testing::row_name(p.index, p.param.deck); });

TEST(ReadFailure, LineNumbersCountAcrossReads) {
    Deck deck("1\n2\nabc\n");
    deck.integers(1);
    deck.reader.skip_line(step);
    EXPECT_EQ(failure_of([&] { deck.integers(1); }),
              "standard input:3: unreadable item \"abc\" while reading the test line");
}

TEST(ReadFailure, EndOfInputForEachKindOfRead) {
    Deck skipping("only\n");
    skipping.reader.skip_line(step);
    // The step passed to this call appears in the message, not the one from the earlier skip.
    EXPECT_EQ(failure_of([&] { skipping.reader.skip_line("the comment line"); }),
              "standard input:2: end of input while reading the comment line");

    Deck text("");
    EXPECT_EQ(failure_of([&] { text.text(); }),
              "standard input:1: end of input while reading the test line");
}

// Asking for a third value forces the read past the carriage return. The row "1.0 2.0\r" under
// Values succeeds because its two targets are full before reaching it.
TEST(ReadFailure, CarriageReturnInsideALineIsUnreadable) {
    Deck deck("1.0 2.0\r 3.0\n");
    // The message shows the control character in a printable form.
    EXPECT_TRUE(failure_of([&] { deck.reals(3); })
                    .starts_with("standard input:1: unreadable item \""));
}

// Only the start of the message is compared, which leaves open how the character is printed.
TEST(ReadFailure, ControlCharacterIsUnreadable) {
    Deck deck("\x01");
    EXPECT_TRUE(failure_of([&] { deck.reals(1); })
                    .starts_with("standard input:1: unreadable item \""));
}

// Decks built without a name report as "standard input"; the second argument of from_text takes
// its place in front of the line number.
TEST(ReadFailure, NamesTheInput) {
    LineInput input = LineInput::from_text("x\n", "deck.txt");
    FreeFormReader reader(input);
    float value = 0.0f;
    EXPECT_EQ(failure_of([&] { reader.read_values({value}, "the title"); }),
              "deck.txt:1: unreadable item \"x\" while reading the title");
}

}  // namespace
}  // namespace casegen
