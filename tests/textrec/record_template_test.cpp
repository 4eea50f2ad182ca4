// Parsing record templates from text: every template the program writes
// with parses, malformed ones are refused, and repeat counts expand.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "textrec/record_template.hpp"

namespace casegen {
namespace {

// The parameter is a plain pointer to a string literal, which has static storage and so outlives
// the deferred test runs.
class ProgramTemplate : public ::testing::TestWithParam<const char*> {};

// Checks acceptance only; what a template expands to is checked by the RecordTemplate tests
// further down.
TEST_P(ProgramTemplate, Parses) { EXPECT_TRUE(RecordTemplate::parse(GetParam()).has_value()); }

// Besides plain lists, these cover a text descriptor with no width, as in (a) and (2a), and a
// scale prefix joined to its descriptor without a comma, as in 1pe10.4e1.
INSTANTIATE_TEST_SUITE_P(
    All, ProgramTemplate,
    ::testing::Values("(a)", "(2a)", "(i2.2)", "(i3)", "(i3.3)", "(3i10)", "(4i10)", "(5i10)",
                      "(6i10)", "(7i10)", "(9i8)", "(3f10.5)", "(7f10.5)", "(3f10.5,4f10.4)",
                      "(3f10.4,f10.2,2f10.4)", "(2f10.6,f10.3,f10.1,2f10.2,f10.5)",
                      "(2f10.6,2f10.3,2f10.2)", "(6f10.4,i10)", "(i10,f10.5,i10,f10.5,i10,f10.5)",
                      "(2i10,f10.5,2i10)", "(6i10,e10.3)", "(2i10,1pe10.4e1,2i10,1pe10.4e1,i10)",
                      "(2i8,6f10.6)", "(a4,6x,f10.1,5f10.4)", "(a4,6x,2i5,4f10.5)",
                      "(a4,6x,i5,2f10.5)", "(a4,1x,i5,2i5)", "(a4,1x,i5,2i5,2f10.5)",
                      "(a4,1x,i5,2i5,3f10.5)", "(a4,1x,i5,2i5,4f10.5)",
                      "(a4,1x,i5,2i5,2f10.5,4f10.5)", "(a4,1x,i5,7i5)",
                      "(3f10.2,f10.5,f10.1,f6.0,a4,f10.1)"));

class MalformedTemplate : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedTemplate, IsRefused) { EXPECT_FALSE(RecordTemplate::parse(GetParam()).has_value()); }

// One bad descriptor refuses the whole template: in (3f10.5,4f10) the first part is valid, yet
// nothing is returned. A width may be left out after a, but not after i, so (2i) belongs here
// while (2a) parses.
INSTANTIATE_TEST_SUITE_P(
    All, MalformedTemplate,
    ::testing::Values("", "3i10", "(3i10", "3i10)", "()",  // parentheses
                      "(q5)", "(a4,6x,z10)", "(i5;i5)",      // unknown letter or separator
                      "(i)", "(f.5)", "(e.3)", "(2i)",       // missing width
                      "(f10)", "(f10.)", "(e10)", "(3f10.5,4f10)",  // missing decimals
                      "(1pe10.4e)",                          // missing exponent digits
                      "(0i5)", "(0f10.2)", "(a4,0x,i5)",     // zero repeat or skip
                      "(i5,)", "(,i5)", "(i5,,i5)"));        // empty descriptor

// Holds the fields compared for a whole template at once. The defaulted equality is what lets
// EXPECT_EQ compare vectors of shapes. Exponent digits are not part of it, so they are checked
// separately.
struct Shape {
    EditKind kind;
    std::int32_t width;
    std::int32_t digits;
    friend bool operator==(const Shape&, const Shape&) = default;
};

std::vector<Shape> shape_of(const RecordTemplate& t) {
    std::vector<Shape> out;
    for (int i = 0; i < t.size(); ++i) out.push_back({t[i].kind, t[i].width, t[i].digits});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Shape. Without it a failed comparison would print raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << "{kind " << static_cast<int>(s.kind) << ", w " << s.width << ", d " << s.digits << "}";
}

TEST(RecordTemplate, RepeatCountsExpandInOrder) {
    std::optional<RecordTemplate> t = RecordTemplate::parse("(a4,1x,i5,2i5,2f10.5)");
    ASSERT_TRUE(t.has_value());
    // Repeats become separate items: i5 and 2i5 give three integers, 2f10.5 gives two fixed items,
    // seven in all with the text and the skip. An integer without a digit count gets 1.
    EXPECT_EQ(shape_of(*t), (std::vector<Shape>{{EditKind::text, 4, 0},
                                                 {EditKind::skip, 1, 0},
                                                 {EditKind::integer, 5, 1},
                                                 {EditKind::integer, 5, 1},
                                                 {EditKind::integer, 5, 1},
                                                 {EditKind::fixed, 10, 5},
                                                 {EditKind::fixed, 10, 5}}));
}

TEST(RecordTemplate, ScaleAndExponentDigits) {
    std::optional<RecordTemplate> t = RecordTemplate::parse("(i10,1pe10.4e1,e10.3,i3.3)");
    ASSERT_TRUE(t.has_value());
    // Four comma-separated parts give five items because 1p becomes a scale item of its own, with
    // the factor in width. Asserting the size first keeps the indexing below in range.
    ASSERT_EQ(t->size(), 5);
    EXPECT_EQ((*t)[1].kind, EditKind::scale);
    EXPECT_EQ((*t)[1].width, 1);
    EXPECT_EQ((*t)[2].kind, EditKind::exponent);
    EXPECT_EQ((*t)[2].width, 10);
    EXPECT_EQ((*t)[2].digits, 4);
    EXPECT_EQ((*t)[2].exp_digits, 1);
    // With no e suffix, e10.3 falls back to two exponent digits.
    EXPECT_EQ((*t)[3].exp_digits, 2);
    EXPECT_EQ((*t)[4].kind, EditKind::integer);
    EXPECT_EQ((*t)[4].digits, 3);
}

TEST(RecordTemplate, LiteralAndParsedFormsAgree) {
    // Being constexpr, the literal is converted at compile time, whereas parse returns an optional
    // at run time. Both must expand to 3 + 1 + 2 = 6 items.
    constexpr RecordTemplate literal = "(3f10.4,f10.2,2f10.4)";
    std::optional<RecordTemplate> parsed = RecordTemplate::parse("(3f10.4,f10.2,2f10.4)");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(shape_of(literal), shape_of(*parsed));
    EXPECT_EQ(literal.size(), 6);
}

}  // namespace
}  // namespace casegen
