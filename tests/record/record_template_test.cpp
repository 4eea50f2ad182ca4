// Parsing record templates from text: templates at the limits of what the
// emitters hold parse, malformed ones are refused for their own reason, and
// repeat counts expand. (The program's own templates are literals, which the
// compiler parses.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/param_names.hpp"
#include "record/record_template.hpp"

namespace casegen {
namespace {

// Templates at the edges of what the emitters hold are still well formed.
class TemplateAtTheLimits : public ::testing::TestWithParam<const char*> {};

// An empty message is the sign of a well-formed template, and comparing the message itself, not
// just success, makes a failing case print the reason it was refused.
TEST_P(TemplateAtTheLimits, Parses) { EXPECT_EQ(template_error_message(GetParam()), ""); }

// 255 is the largest width, digit count, exponent digit count and skip count accepted, and 24 the
// most descriptors, so "(24i1)" exactly fills the list. An integer or F field may ask for zero
// digits, and a text field may leave out its width. In "(e10.1,2pi5)" the factor 2 equals d + 1
// for the E field it meets when the walk starts over, the largest that field takes.
INSTANTIATE_TEST_SUITE_P(
    All, TemplateAtTheLimits,
    ::testing::Values("(f255.255)", "(i255.255)", "(e255.255e255)", "(1pe255.255e255)",
                      "(a255,255x,a)", "(24i1)", "(i3.0)", "(f1.0)", "(e1.1)",
                      "(1pe10.0)",       // k = d + 1 still leaves a digit
                      "(e10.1,2pi5)",    // a scale factor after the E field it reaches
                      "(2pi5,e10.1)",    // on the restarted walk
                      "(i5,1pe10.0,0pe10.1)"),  // each E field with the kP before it
    testing::NameFromText());

struct Malformed {
    const char* name;
    const char* text;
    // The complete expected message, including the place it points at.
    const char* message;
};

class MalformedTemplate : public ::testing::TestWithParam<Malformed> {};

// Asks both entry points about each text, so a template that one refuses and the other accepts
// fails here.
TEST_P(MalformedTemplate, IsRefusedForItsReason) {
    // The whole string is compared, so rewording a parser message or changing how it gives the
    // place means changing the table below as well.
    EXPECT_EQ(template_error_message(GetParam().text), GetParam().message) << GetParam().text;
    // parse() answers a malformed template with an empty optional, which carries no reason; that
    // is why the message is fetched separately.
    EXPECT_FALSE(RecordTemplate::parse(GetParam().text).has_value());
}

// Where a descriptor is missing, the message gives a column counted from 1 at the opening
// parenthesis: in "(i5,)" the ")" is column 5. Otherwise it quotes the descriptor, or the whole
// template when that is at fault. A scale factor counts as a descriptor of its own, so
// "(1pe10.4e)" is blamed on 'e10.4e'. "(20i5,5f10.2)" fails because 20 + 5 = 25 passes 24. The
// overlong numbers, one of them beyond 64 bits, must still be reported as too large and not wrap
// into range.
INSTANTIATE_TEST_SUITE_P(
    All, MalformedTemplate,
    ::testing::Values(
        Malformed{"empty", "", "template not enclosed in parentheses at column 1"},
        Malformed{"no_parentheses", "3i10", "template not enclosed in parentheses at '3i10'"},
        Malformed{"no_closing", "(3i10", "template not enclosed in parentheses at '(3i10'"},
        Malformed{"nothing_inside", "()", "edit descriptor expected at column 2"},
        Malformed{"trailing_comma", "(i5,)", "edit descriptor expected at column 5"},
        Malformed{"leading_comma", "(,i5)", "edit descriptor expected at column 2"},
        Malformed{"two_commas", "(i5,,i5)", "edit descriptor expected at column 5"},
        Malformed{"scale_at_the_end", "(1p)", "edit descriptor expected at column 4"},
        Malformed{"scale_then_comma", "(1p,e10.3)", "edit descriptor expected at column 4"},
        Malformed{"unknown_letter", "(a4,6x,z10)", "unknown edit descriptor at 'z10'"},
        Malformed{"upper_case", "(I5)", "unknown edit descriptor at 'I5'"},
        Malformed{"count_alone", "(i5,3)", "unknown edit descriptor at '3'"},
        Malformed{"semicolon", "(i5;i5)", "comma expected after edit descriptor at 'i5;i5'"},
        Malformed{"text_with_digits", "(a5.3)", "comma expected after edit descriptor at 'a5.3'"},
        Malformed{"zero_repeat", "(0f10.2)", "repeat count 0 at '0f10.2'"},
        Malformed{"integer_without_width", "(2i)", "field width expected at '2i'"},
        Malformed{"fixed_without_width", "(f.5)", "field width expected at 'f.5'"},
        Malformed{"zero_width", "(i0)", "field width 0 at 'i0'"},
        Malformed{"zero_text_width", "(a0)", "field width 0 at 'a0'"},
        Malformed{"wide_fixed", "(f400.300)", "field width above 255 at 'f400.300'"},
        Malformed{"wide_integer", "(i5,i256)", "field width above 255 at 'i256'"},
        Malformed{"wide_text", "(a99999999999999999999)", "field width above 255 at 'a99999999999999999999'"},
        Malformed{"fixed_without_decimals", "(3f10.5,4f10)", "'.' and a count of decimals expected at '4f10'"},
        Malformed{"exponent_without_decimals", "(e10)", "'.' and a count of decimals expected at 'e10'"},
        Malformed{"point_without_decimals", "(f10.)", "digit count expected at 'f10.'"},
        Malformed{"point_without_digits", "(i5.)", "digit count expected at 'i5.'"},
        Malformed{"no_exponent_digits", "(1pe10.4e)", "digit count expected at 'e10.4e'"},
        Malformed{"zero_exponent_digits", "(e10.3e0)", "exponent digit count 0 at 'e10.3e0'"},
        Malformed{"more_digits_than_width", "(i3.4)", "digit count above field width at 'i3.4'"},
        Malformed{"more_decimals_than_width", "(e100.101)", "digit count above field width at 'e100.101'"},
        Malformed{"wider_exponent_than_width", "(e10.3e11)", "digit count above field width at 'e10.3e11'"},
        Malformed{"skip_without_count", "(x,i5)", "skip count expected at 'x'"},
        Malformed{"zero_skip", "(a4,0x,i5)", "skip count 0 at '0x'"},
        Malformed{"long_skip", "(256x,i5)", "skip count above 255 at '256x'"},
        Malformed{"scale_without_factor", "(pe10.3)", "scale factor expected at 'p'"},
        Malformed{"scale_before_its_field", "(2pe10.0)",
                  "scale factor above the decimals of an E field plus 1 at 'e10.0'"},
        Malformed{"scale_reaching_back_on_restart", "(e10.1,3pi5)",
                  "scale factor above the decimals of an E field plus 1 at '3p'"},
        Malformed{"exponent_without_digits", "(i5,e10.0)",
                  "E field with neither decimals nor a scale factor at 'e10.0'"},
        Malformed{"scale_reset_before_exponent_without_digits", "(1pe10.0,0pe10.0)",
                  "E field with neither decimals nor a scale factor at 'e10.0'"},
        Malformed{"scale_set_too_late", "(e10.0,1pi5)",
                  "E field with neither decimals nor a scale factor at 'e10.0'"},
        Malformed{"repeats_beyond_the_list", "(20i5,5f10.2)",
                  "more than 24 descriptors once repeats expand at '5f10.2'"},
        Malformed{"huge_repeat", "(99999999999i5)",
                  "more than 24 descriptors once repeats expand at '99999999999i5'"},
        Malformed{"only_controls", "(3x,1p2x)", "no data edit descriptor at '(3x,1p2x)'"}),
    testing::NameFromText());

// The parts of a descriptor that the tests compare as a list. It leaves out exp_digits, so two
// templates differing only there have equal shapes.
struct Shape {
    EditKind kind;
    // Also holds the count of a skip, as in 1x.
    std::int32_t width;
    // Decimals for an F field; 1 for an integer written without a digit count, 0 for text and
    // skips.
    std::int32_t digits;
    friend bool operator==(const Shape&, const Shape&) = default;
};

// Keeps the template's order, so comparing two results checks sequence as well as content.
std::vector<Shape> shape_of(const RecordTemplate& t) {
    std::vector<Shape> out;
    for (int i = 0; i < t.size(); ++i) out.push_back({t[i].kind, t[i].width, t[i].digits});
    return out;
}

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails; without
// it a Shape would print as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << "{kind " << static_cast<int>(s.kind) << ", w " << s.width << ", d " << s.digits << "}";
}

TEST(RecordTemplate, RepeatCountsExpandInOrder) {
    std::optional<RecordTemplate> t = RecordTemplate::parse("(a4,1x,i5,2i5,2f10.5)");
    // Stops the test here on failure, since dereferencing an empty optional is undefined.
    ASSERT_TRUE(t.has_value());
    // Five written descriptors become 1 + 1 + 1 + 2 + 2 = 7 entries, each repeat a full copy.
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
    // Four comma-separated pieces give five entries because 1p takes one of its own. This must
    // hold before the indexing below.
    ASSERT_EQ(t->size(), 5);
    EXPECT_EQ((*t)[1].kind, EditKind::scale);
    // A scale entry keeps its factor in width.
    EXPECT_EQ((*t)[1].width, 1);
    EXPECT_EQ((*t)[2].kind, EditKind::exponent);
    EXPECT_EQ((*t)[2].width, 10);
    EXPECT_EQ((*t)[2].digits, 4);
    EXPECT_EQ((*t)[2].exp_digits, 1);
    // Without an explicit e part, an E field gets two exponent digits.
    EXPECT_EQ((*t)[3].exp_digits, 2);
    EXPECT_EQ((*t)[4].kind, EditKind::integer);
    EXPECT_EQ((*t)[4].digits, 3);
}

TEST(RecordTemplate, LiteralAndParsedFormsAgree) {
    // constexpr makes the compiler parse the literal, so a malformed one would stop the build
    // instead of failing the test.
    constexpr RecordTemplate literal = "(3f10.4,f10.2,2f10.4)";
    std::optional<RecordTemplate> parsed = RecordTemplate::parse("(3f10.4,f10.2,2f10.4)");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(shape_of(literal), shape_of(*parsed));
    // 3 + 1 + 2 fields; a fixed count catches both forms expanding wrongly in the same way.
    EXPECT_EQ(literal.size(), 6);
}

}  // namespace
}  // namespace casegen
