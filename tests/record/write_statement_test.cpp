// Walking a template over a list of items: where records begin and end, what
// the control descriptors do, and writes into short text fields.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "record/record_template.hpp"
#include "record/write_statement.hpp"

namespace casegen {
namespace {

std::string render(const RecordTemplate& tmpl, std::initializer_list<Item> items) {
    std::string out;
    render_records(out, tmpl, items);
    return out;
}

TEST(WriteStatement, TemplateRestartsWithANewRecordWhileItemsRemain) {
    EXPECT_EQ(render("(a)", {"#! /bin/csh", "#"}), "#! /bin/csh\n#\n");
    EXPECT_EQ(render("(3i10)", {1, 2, 3, 4}),
              "         1         2         3\n"
              "         4\n");
}

TEST(WriteStatement, LastItemOnLastDescriptorGivesOneRecordOnly) {
    EXPECT_EQ(render("(3i10)", {1, 2, 3}), "         1         2         3\n");
    EXPECT_EQ(render("(a)", {"x"}), "x\n");
}

TEST(WriteStatement, RecordEndsAfterTheLastWrittenColumnWhenItemsRunOut) {
    // 50 columns: the name, six blanks and four of the six real fields.
    EXPECT_EQ(render("(a4,6x,f10.1,5f10.4)", {"cond", 1.0f, 2.0f, 3.0f, 4.0f}),
              "cond"
              "      "
              "       1.0"
              "    2.0000"
              "    3.0000"
              "    4.0000\n");
    // 35 columns: 4 + 1 + 6 x 5.
    EXPECT_EQ(render("(a4,1x,i5,7i5)", {"flag", 1, 2, 3, 4, 5, 6}), "flag     1    2    3    4    5    6\n");
}

TEST(WriteStatement, SkipMovesThePositionButNeverWrites) {
    // The 6x after the name is not reached by a data descriptor: no blanks.
    EXPECT_EQ(render("(a4,6x,f10.1)", {"name"}), "name\n");
    // A skip before the closing parenthesis neither lengthens the record nor
    // carries over into the next one.
    EXPECT_EQ(render("(i5,3x)", {1, 2}), "    1\n    2\n");
    // Skipped columns inside a record are blanks.
    EXPECT_EQ(render("(i2,3x,i2)", {1, 2}), " 1    2\n");
    EXPECT_EQ(render("(1x,a)", {"#"}), " #\n");
}

TEST(WriteStatement, ScaleFactorHoldsForTheRestOfTheStatement) {
    // The 1P set before the second field still holds for the first field of
    // the restarted template (E10.3 with 1P: one digit before the point).
    EXPECT_EQ(render("(e10.3,1pe10.4e1)", {1.0f, 1.0f, 1.0f}),
              " 0.100E+01 1.0000E+0\n"
              " 1.000E+00\n");
    // A new write statement starts again from scale 0.
    RecordTemplate plain = "(e10.3)";
    EXPECT_EQ(render(plain, {1.0f}), " 0.100E+01\n");
}

TEST(WriteStatement, ScaledFieldsOfTheWeightRecord) {
    EXPECT_EQ(render("(2i10,1pe10.4e1,2i10,1pe10.4e1,i10)", {1, 2, 0.5f, 3, 4, 2.0e-3f, 5}),
              "         1         2 5.0000E-1         3         4 2.0000E-3         5\n");
}

TEST(WriteStatement, TextItems) {
    // A text ending in a blank keeps it; an empty text adds nothing.
    EXPECT_EQ(render("(2a)", {"velkor-and-quorin.exec ", ""}), "velkor-and-quorin.exec \n");
    EXPECT_EQ(render("(a)", {""}), "\n");
    EXPECT_EQ(render("(2a)", {"ab", "cd", "e"}), "abcd\ne\n");
    // Aw: a shorter text is right-aligned, a longer one keeps its first w.
    EXPECT_EQ(render("(a6)", {"abc"}), "   abc\n");
    EXPECT_EQ(render("(a4)", {"abcdefg"}), "abcd\n");
    EXPECT_EQ(render("(a4)", {"wxyz"}), "wxyz\n");
    // An empty text in an Aw field writes no column: the record ends
    // before the columns it skips, unless a later field is written.
    EXPECT_EQ(render("(a4,a6)", {"abcd", ""}), "abcd\n");
    EXPECT_EQ(render("(a6,i2)", {"", 5}), "       5\n");
    // Blanks that end a text are kept, even at the end of the record.
    EXPECT_EQ(render("(a)", {"  x  "}), "  x  \n");
}

TEST(WriteStatement, FullWidthRealTouchesThePreviousField) {
    EXPECT_EQ(render("(i10,f10.5)", {7, 1234.5f}), "         71234.50000\n");
    EXPECT_EQ(render("(3f10.2,f10.5,f10.1,f6.0,a4,f10.1)",
                     {1.0f, 2.0f, 3.0f, 0.5f, 10.0f, 1.19f, "abcd", 99.0f}),
              "      1.00      2.00      3.00   0.50000      10.0    1.abcd      99.0\n");
    // Asterisks take the whole field and nothing else.
    EXPECT_EQ(render("(2i3)", {1000, 5}), "***  5\n");
}

TEST(WriteStatement, AppendsToWhatIsAlreadyThere) {
    std::string out = "before\n";
    render_records(out, "(i3)", {7});
    EXPECT_EQ(out, "before\n  7\n");
}

std::string in_field(std::size_t length, const RecordTemplate& tmpl, std::int32_t value) {
    std::array<char, 8> field{};
    field.fill('#');
    write_field(field.data(), static_cast<std::int32_t>(length), tmpl, {value});
    return std::string(field.data(), length) + "|" + std::string(field.data() + length, 8 - length);
}

TEST(WriteField, FillsExactlyTheFieldFromColumnOne) {
    // The marker after "|" shows that nothing beyond the field is touched.
    EXPECT_EQ(in_field(3, "(i3.3)", 40), "040|#####");
    EXPECT_EQ(in_field(3, "(i3.3)", 160), "160|#####");
    EXPECT_EQ(in_field(3, "(i3.3)", 0), "000|#####");
    EXPECT_EQ(in_field(3, "(i3.3)", 1000), "***|#####");
    EXPECT_EQ(in_field(2, "(i2.2)", 10), "10|######");
    EXPECT_EQ(in_field(2, "(i2.2)", 0), "00|######");
    EXPECT_EQ(in_field(3, "(i3)", 7), "  7|#####");
    // A record shorter than the field leaves the rest blank.
    EXPECT_EQ(in_field(5, "(i3)", 7), "  7  |###");
}

// The program's own templates and fields are at fault in these cases, never
// its input: they throw InternalError (not Failure, which reports the deck or
// a file), and name what did not match.
std::string internal_error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const InternalError& e) {
        return e.what();
    }
    return "<no internal error>";
}

TEST(WriteField, FieldPastTheEndOfTheTextIsAnInternalError) {
    std::array<char, 8> field{};
    field.fill('#');
    EXPECT_EQ(internal_error_of([&] { write_field(field.data(), 2, "(i3)", {7}); }),
              "write into a text field of 2 characters runs to column 3");
    EXPECT_EQ(internal_error_of([&] { write_field(field.data(), 3, "(i3)", {7, 8}); }),
              "write into a text field of 3 characters needs more than one record");
    // Nothing is written into the field before the fault is found.
    EXPECT_EQ(std::string(field.data(), field.size()), "########");
}

TEST(WriteStatement, ItemNotSuitingItsDescriptorIsAnInternalError) {
    std::string out;
    EXPECT_EQ(internal_error_of([&] { render_records(out, "(i5,f10.2)", {1, 2}); }),
              "record template: descriptor 2 is F but its item is an integer");
    EXPECT_EQ(internal_error_of([&] { render_records(out, "(a4,1x,i5)", {"name", 1.5f}); }),
              "record template: descriptor 3 is I but its item is a real");
    EXPECT_EQ(internal_error_of([&] { render_records(out, "(1pe10.3)", {"x"}); }),
              "record template: descriptor 2 is E but its item is a text");
    EXPECT_EQ(internal_error_of([&] { render_records(out, "(a)", {"ok", 3}); }),
              "record template: descriptor 1 is A but its item is an integer");
}

// Records one after another: each field comes from its own descriptor and
// value, whatever the record before held in its place.
TEST(WriteStatement, FieldsRepeatedFromTheRecordBeforeOnlyWhenAllTheyDependOnIsTheSame) {
    const struct {
        RecordTemplate tmpl;
        std::vector<Item> items;
        const char* record;
    } statements[] = {
        {"(2f10.5)", {1.5f, 2.0f}, "   1.50000   2.00000\n"},
        {"(2f10.5)", {1.5f, 2.0f}, "   1.50000   2.00000\n"},
        {"(2f10.2)", {1.5f, 2.0f}, "      1.50      2.00\n"},      // other decimals
        {"(2f9.2)", {1.5f, 2.0f}, "     1.50     2.00\n"},         // other width
        {"(2e10.3)", {1.5f, 2.0f}, " 0.150E+01 0.200E+01\n"},      // other kind
        {"(2e10.3e1)", {1.5f, 2.0f}, "  0.150E+1  0.200E+1\n"},    // other exponent digits
        {"(2i10)", {1069547520, 2}, "1069547520         2\n"},     // the bits of 1.5f as an integer
        {"(2f10.5)", {1.5f, -2.0f}, "   1.50000  -2.00000\n"},
        {"(f10.5,i5)", {1.5f, 7}, "   1.50000    7\n"},
        {"(2f20.5)", {1.5f, 7.0f}, "             1.50000             7.00000\n"},  // wider than kept
        {"(2f20.5)", {1.5f, 7.0f}, "             1.50000             7.00000\n"},
        {"(2f10.5)", {1.5f, -2.0f}, "   1.50000  -2.00000\n"},
    };
    for (const auto& s : statements) {
        std::string out;
        render_records(out, s.tmpl, std::span<const Item>(s.items));
        EXPECT_EQ(out, s.record);
    }
    // An item that does not suit its descriptor is refused even where the
    // field before holds the same bits.
    std::string out;
    EXPECT_EQ(internal_error_of([&] { render_records(out, "(f10.5)", {1.5f}); render_records(out, "(i10)", {1.5f}); }),
              "record template: descriptor 1 is I but its item is a real");
}

}  // namespace
}  // namespace casegen
