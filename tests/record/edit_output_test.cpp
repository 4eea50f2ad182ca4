// Numeric edit descriptors, one field at a time: each row renders one item
// through a one-descriptor template and compares the whole record. Expected
// fields end in "|" so that leading and trailing blanks stay visible.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/param_names.hpp"
#include "record/edit_output.hpp"
#include "base/failure.hpp"
#include "record/record_template.hpp"
#include "record/write_statement.hpp"

namespace casegen {
namespace {

// The record of one write statement with one item, newline replaced by "|".
std::string field_of(const char* tmpl, Item item) {
    std::optional<RecordTemplate> t = RecordTemplate::parse(tmpl);
    if (!t) return std::string("<bad template ") + tmpl + ">";
    std::string out;
    render_records(out, *t, {item});
    if (out.empty() || out.back() != '\n') return "<no newline: " + out + ">";
    out.back() = '|';
    return out;
}

struct IntegerRow {
    const char* tmpl;
    std::int32_t value;
    const char* field;
};

class IntegerField : public ::testing::TestWithParam<IntegerRow> {};

TEST_P(IntegerField, Renders) {
    const IntegerRow& row = GetParam();
    EXPECT_EQ(field_of(row.tmpl, row.value), row.field) << row.tmpl << " of " << row.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerField,
    ::testing::Values(IntegerRow{"(i10)", 7, "         7|"},
                      IntegerRow{"(i10)", -12, "       -12|"},
                      IntegerRow{"(i10)", 0, "         0|"},
                      IntegerRow{"(i10)", 2147483647, "2147483647|"},
                      // The sign makes eleven characters.
                      IntegerRow{"(i10)", std::numeric_limits<std::int32_t>::min(), "**********|"},
                      IntegerRow{"(i11)", std::numeric_limits<std::int32_t>::min(), "-2147483648|"},
                      IntegerRow{"(i5)", 123456, "*****|"},
                      IntegerRow{"(i5)", 12345, "12345|"},
                      IntegerRow{"(i5)", -1234, "-1234|"},
                      IntegerRow{"(i5)", -12345, "*****|"},
                      IntegerRow{"(i3.3)", 40, "040|"},
                      IntegerRow{"(i3.3)", 0, "000|"},
                      IntegerRow{"(i3.3)", 1000, "***|"},
                      IntegerRow{"(i3.3)", -5, "***|"},
                      IntegerRow{"(i4.3)", -5, "-005|"},
                      IntegerRow{"(i6.3)", 12345, " 12345|"},
                      IntegerRow{"(i2.2)", 0, "00|"},
                      IntegerRow{"(i3)", 7, "  7|"},
                      IntegerRow{"(i1)", 0, "0|"},
                      // Zero has no digits of its own: with m = 0 nothing is shown.
                      IntegerRow{"(i3.0)", 0, "   |"},
                      IntegerRow{"(i3.0)", 4, "  4|"}),
    [](const auto& p) { return testing::name_from_text(p.param.tmpl) + "_of_" + testing::value_name(p.param.value); });

struct RealRow {
    const char* tmpl;
    float value;  // the comment gives the exact stored value where it decides
    const char* field;
};

class RealField : public ::testing::TestWithParam<RealRow> {};

TEST_P(RealField, Renders) {
    const RealRow& row = GetParam();
    EXPECT_EQ(field_of(row.tmpl, row.value), row.field)
        << row.tmpl << " of " << std::bit_cast<std::uint32_t>(row.value);
}

std::string real_row_name(const ::testing::TestParamInfo<RealRow>& info) {
    return testing::name_from_text(info.param.tmpl) + "_of_" + testing::value_name(info.param.value);
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float quiet_nan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Fixed, RealField,
    ::testing::Values(
        RealRow{"(f10.5)", 0.5f, "   0.50000|"},
        RealRow{"(f10.5)", -0.25f, "  -0.25000|"},
        RealRow{"(f10.5)", 12.3456789f, "  12.34568|"},  // 12.34567928314208984375
        RealRow{"(f10.5)", -0.000001f, "   0.00000|"},  // rounds to zero: no sign
        RealRow{"(f10.5)", -0.0f, "   0.00000|"},      // negative zero: no sign
        RealRow{"(f10.5)", 1234.5f, "1234.50000|"},
        RealRow{"(f10.5)", 12345.6f, "**********|"},
        RealRow{"(f10.5)", -1234.5f, "**********|"},   // the sign does not fit
        RealRow{"(f10.2)", 9.996f, "     10.00|"},     // 9.9960002899169921875, carry
        RealRow{"(f10.6)", 0.123456789f, "  0.123457|"},  // 0.12345679104328155517578125
        RealRow{"(f6.0)", 1.1883f, "    1.|"},
        RealRow{"(f6.0)", 2.5f, "    3.|"},  // an exact half goes up
        RealRow{"(f6.0)", 0.4f, "    0.|"},
        RealRow{"(f6.0)", -0.4f, "    0.|"},
        RealRow{"(f6.0)", 99999.5f, "******|"},  // 100000. needs seven columns
        RealRow{"(f6.0)", -99.5f, " -100.|"},
        // The visc column of the condition records.
        RealRow{"(f6.0)", 1.19f, "    1.|"},
        RealRow{"(f6.0)", 1000.0f, " 1000.|"},
        RealRow{"(f6.0)", 0.0f, "    0.|"},
        // Rounding decides on the decimal digits of the exact stored value.
        RealRow{"(f10.2)", 0.625f, "      0.63|"},     // exact: the half goes up
        RealRow{"(f10.2)", 2.675f, "      2.67|"},     // 2.6749999523162841796875
        RealRow{"(f10.4)", 0.03125f, "    0.0313|"},   // exact
        RealRow{"(f10.2)", -0.625f, "     -0.63|"},    // half away from zero
        RealRow{"(f10.2)", -0.004f, "      0.00|"},
        // The first stage keeps 16 significant digits: what lies behind them
        // never shows, and their own rounding can carry.
        RealRow{"(f40.30)", 0.1f, "        0.100000001490116100000000000000|"},  // ...1490116119...
        RealRow{"(f25.20)", 1.0f / 3.0f, "   0.33333334326744080000|"},  // 0.33333334326744079589...
        // A leading "0." gives up its 0 only when that makes the field fit.
        RealRow{"(f4.3)", 0.5f, ".500|"},
        RealRow{"(f5.3)", -0.5f, "-.500|"},
        RealRow{"(f5.3)", 0.5f, "0.500|"},
        RealRow{"(f4.3)", -0.5f, "****|"},
        RealRow{"(f4.3)", -0.0001f, ".000|"},  // rounds to zero: no sign, so it fits
        RealRow{"(f2.0)", 0.4f, "0.|"},
        RealRow{"(f1.0)", 0.4f, ".|"},
        RealRow{"(f10.5)", infinity, "**********|"},
        RealRow{"(f10.5)", -infinity, "**********|"},
        RealRow{"(f6.0)", quiet_nan, "******|"}),
    real_row_name);

INSTANTIATE_TEST_SUITE_P(
    Exponent, RealField,
    ::testing::Values(
        RealRow{"(e10.3)", 123.456f, " 0.123E+03|"},
        RealRow{"(e10.3)", -0.001f, "-0.100E-02|"},  // -0.00100000004749745130...
        RealRow{"(e10.3)", 0.9996f, " 0.100E+01|"},  // 0.999599993228912353515625, carry
        RealRow{"(e10.3)", 1.0e-5f, " 0.100E-04|"},  // 0.0000099999997473787516...
        RealRow{"(e10.3)", 0.0f, " 0.000E+00|"},
        RealRow{"(e10.3)", -0.0f, " 0.000E+00|"},
        // Eight significant digits first: 0.12349999|696 becomes 0.12350000,
        // whose half then goes up.
        RealRow{"(e10.3)", 0.1235f, " 0.124E+00|"},  // 0.123499996960163116455078125
        RealRow{"(e10.3)", 1.0e30f, " 0.100E+31|"},
        RealRow{"(e10.3)", 1.0e-30f, " 0.100E-29|"},
        RealRow{"(e9.3)", -0.001f, "-.100E-02|"},  // drops the 0 to fit
        RealRow{"(e10.3)", quiet_nan, "**********|"},
        RealRow{"(1pe10.4e1)", 1.0f, " 1.0000E+0|"},
        RealRow{"(1pe10.4e1)", 123456.0f, " 1.2346E+5|"},
        RealRow{"(1pe10.4e1)", -0.5f, "-5.0000E-1|"},
        RealRow{"(1pe10.4e1)", 0.1f, " 1.0000E-1|"},
        RealRow{"(1pe10.4e1)", 0.0f, " 0.0000E+0|"},
        // With a scale factor the zero before the point is a digit: kept, so
        // a field without room for it is asterisks.
        RealRow{"(1pe5.0)", 0.0f, "*****|"},
        RealRow{"(1pe6.0)", 0.0f, "0.E+00|"},
        RealRow{"(e6.1)", 0.0f, ".0E+00|"},  // without one, the 0 goes
        RealRow{"(1pe10.4e1)", 9.99996f, " 1.0000E+1|"},  // carry raises the exponent
        RealRow{"(1pe10.4e1)", 1.23455f, " 1.2346E+0|"},  // 1.234549999237060546875
        RealRow{"(1pe10.4e1)", 1.0e10f, "**********|"},   // exponent 10 needs two digits
        RealRow{"(1pe10.4e1)", 1.0e-10f, "**********|"},  // so does -10
        RealRow{"(1pe10.4e1)", 1.0e-9f, " 1.0000E-9|"},
        RealRow{"(1pe10.4e1)", infinity, "**********|"},
        RealRow{"(1pe10.4e1)", quiet_nan, "**********|"}),
    real_row_name);

// Fw.d through both paths, called directly: edit_fixed (the integer path
// where it decides) and edit_fixed_exact (the exact digits always) must each
// give the field. The rows sit where the integer path could go wrong: exact
// ties, carries into one more digit, the limits where it hands over to the
// exact digits (2^39, 8 decimals) and the shifts of the smallest values.
struct FixedRow {
    std::int32_t width;
    std::int32_t decimals;
    float value;  // the comment gives the exact stored value where it decides
    const char* field;
};

class FixedPaths : public ::testing::TestWithParam<FixedRow> {};

TEST_P(FixedPaths, BothPathsGiveTheField) {
    const FixedRow& row = GetParam();
    char fast[max_field_width];
    char exact[max_field_width];
    edit_fixed(fast, row.width, row.decimals, row.value);
    edit_fixed_exact(exact, row.width, row.decimals, row.value);
    const auto width = static_cast<std::size_t>(row.width);
    const std::string where = "f" + std::to_string(row.width) + "." + std::to_string(row.decimals) +
                              " of bits " + std::to_string(std::bit_cast<std::uint32_t>(row.value));
    EXPECT_EQ(std::string(fast, width) + "|", row.field) << "edit_fixed, " << where;
    EXPECT_EQ(std::string(exact, width) + "|", row.field) << "edit_fixed_exact, " << where;
}

constexpr float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string fixed_row_name(const ::testing::TestParamInfo<FixedRow>& info) {
    return testing::row_name(info.index, "f" + std::to_string(info.param.width) + "_" +
                                             std::to_string(info.param.decimals) + "_of_" +
                                             testing::value_name(info.param.value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPaths,
    ::testing::Values(
        // Exact ties go up, away from zero for negatives.
        FixedRow{10, 2, 0.125f, "      0.13|"},
        FixedRow{10, 1, 0.25f, "       0.3|"},
        FixedRow{6, 0, 2.5f, "    3.|"},
        FixedRow{6, 0, -2.5f, "   -3.|"},
        FixedRow{10, 2, -0.125f, "     -0.13|"},
        FixedRow{12, 7, 0.00390625f, "   0.0039063|"},   // 1/256: a tie at the 7th decimal
        // Just below a tie: -0.004999999888241291046142578125, rounds to 0.
        FixedRow{10, 2, -0.005f, "      0.00|"},
        // Negatives that round to zero, and -0, show no sign.
        FixedRow{10, 5, -0.000004f, "   0.00000|"},       // -0.0000039999999899...
        FixedRow{10, 5, -0.0f, "   0.00000|"},
        // Fits, or does not: the float nearest 9999.999 is 9999.9990234375,
        // the one nearest 9999.99999 is 10000 itself.
        FixedRow{10, 5, 9999.999f, "9999.99902|"},
        FixedRow{10, 5, 9999.99999f, "**********|"},
        // A carry that makes one more digit: -999.9998779296875 at 3
        // decimals is -1000.000, nine columns.
        FixedRow{8, 3, -999.9999f, "********|"},
        FixedRow{9, 3, -999.9999f, "-1000.000|"},
        FixedRow{7, 1, 99999.9453125f, "99999.9|"},        // exact
        FixedRow{7, 1, 99999.9921875f, "*******|"},        // exact; 100000.0
        FixedRow{8, 1, 99999.9921875f, "100000.0|"},
        // The integer path ends at 2^39: the float below it (2^39 - 2^15)
        // is its last, 2^39 takes the exact digits. At 7 decimals they
        // fill twenty columns.
        FixedRow{20, 1, from_bits(0x52ffffffU), "      549755781120.0|"},
        FixedRow{20, 1, from_bits(0x53000000U), "      549755813888.0|"},
        FixedRow{20, 7, from_bits(0x52ffffffU), "549755781120.0000000|"},
        FixedRow{20, 7, from_bits(0x53000000U), "549755813888.0000000|"},
        // (2^24 - 1) x 2^17: its mantissa x 10^7 x 2^17 would not fit 64 bits.
        FixedRow{22, 7, from_bits(0x53ffffffU), " 2199023124480.0000000|"},
        // 7 decimals take the integer path, 8 the exact digits. 1/512 =
        // 0.001953125 is a tie at the 8th decimal.
        FixedRow{12, 7, 1.0f / 3.0f, "   0.3333333|"},  // 0.3333333432674407958984375
        FixedRow{12, 8, 1.0f / 3.0f, "  0.33333334|"},
        FixedRow{12, 7, 0.001953125f, "   0.0019531|"},
        FixedRow{12, 8, 0.001953125f, "  0.00195313|"},
        FixedRow{12, 9, 0.001953125f, " 0.001953125|"},
        // 0.1252972185611724|853515625 is 0.1252972185611725 at 16 digits,
        // a tie at 15 decimals that goes up; the exact value alone would
        // round down to ...172.
        FixedRow{20, 15, from_bits(0x3e004deaU), "   0.125297218561173|"},
        // Small values: 2^-20 = 0.00000095367431640625 (a right shift of
        // 43), 5e-8 stored as 0.0000000500000005843... (just above the tie),
        // 1e-30 (a shift of 64 or more), the smallest and largest
        // subnormals.
        FixedRow{10, 7, 0.00000095367431640625f, " 0.0000010|"},
        FixedRow{10, 7, 5e-8f, " 0.0000001|"},
        FixedRow{10, 5, 1e-30f, "   0.00000|"},
        FixedRow{10, 5, from_bits(0x00000001U), "   0.00000|"},
        FixedRow{10, 6, from_bits(0x00000001U), "  0.000000|"},
        FixedRow{10, 5, from_bits(0x807fffffU), "   0.00000|"},  // negative: no sign
        FixedRow{10, 6, from_bits(0x007fffffU), "  0.000000|"},
        // No number: asterisks at any decimals.
        FixedRow{20, 1, infinity, "********************|"},
        FixedRow{10, 7, -infinity, "**********|"},
        FixedRow{10, 8, quiet_nan, "**********|"}),
    fixed_row_name);

// The widest fields a template may ask for, whose texts are longer than any
// field the program writes: each must come out whole and exactly as wide.
std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string zeros(std::size_t n) { return std::string(n, '0'); }

TEST(WidestField, FixedAndExponentTextsBeyondTheirFieldsFitOrTurnToAsterisks) {
    EXPECT_EQ(field_of("(f255.250)", 0.5f), blanks(3) + "0.5" + zeros(249) + "|");
    // 256 characters: only without the leading 0, as wide as the field.
    EXPECT_EQ(field_of("(f255.254)", 0.5f), ".5" + zeros(253) + "|");
    EXPECT_EQ(field_of("(f255.254)", -0.5f), std::string(255, '*') + "|");
    // The largest float: 16 significant digits, then zeros to the point.
    EXPECT_EQ(field_of("(f255.0)", std::bit_cast<float>(0x7f7fffffU)),
              blanks(215) + "3402823466385289" + zeros(23) + ".|");
    // 0.99999997|47 x 10^-5 at eight digits, then zeros to 80 decimals.
    EXPECT_EQ(field_of("(e100.80)", -1.0e-5f), blanks(13) + "-0.99999997" + zeros(72) + "E-05|");
    EXPECT_EQ(field_of("(1pe255.200e40)", 1.0f), blanks(11) + "1." + zeros(200) + "E+" + zeros(40) + "|");
    // 2 + 255 + 2 + 255 characters: the longest text an E field can build.
    EXPECT_EQ(field_of("(1pe255.255e255)", 1.0f), std::string(255, '*') + "|");
    EXPECT_EQ(field_of("(i255.254)", -1), "-" + zeros(253) + "1|");
    EXPECT_EQ(field_of("(i255.255)", -1), std::string(255, '*') + "|");
}

// Called directly with a field the parser would refuse, an emitter throws
// instead of writing past its buffers.
TEST(EmitterBounds, FieldsBeyondTheLimitsAreInternalErrors) {
    char out[600];
    EXPECT_THROW(edit_fixed(out, 256, 5, 1.0f), InternalError);
    EXPECT_THROW(edit_fixed(out, 10, 11, 1.0f), InternalError);
    EXPECT_THROW(edit_exponent(out, 255, 255, 256, 0, 1.0f), InternalError);
    EXPECT_THROW(edit_exponent(out, 10, 1, 2, 3, 1.0f), InternalError);  // k > d + 1
    EXPECT_THROW(edit_exponent(out, 10, 0, 2, 0, 1.0f), InternalError);  // no digit at all
    EXPECT_THROW(edit_integer(out, 0, 1, 7), InternalError);
    EXPECT_THROW(edit_integer(out, 5, 6, 7), InternalError);
}

}  // namespace
}  // namespace casegen
