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
        RealRow{"(1pe10.4e1)", 9.99996f, " 1.0000E+1|"},  // carry raises the exponent
        RealRow{"(1pe10.4e1)", 1.23455f, " 1.2346E+0|"},  // 1.234549999237060546875
        RealRow{"(1pe10.4e1)", 1.0e10f, "**********|"},   // exponent 10 needs two digits
        RealRow{"(1pe10.4e1)", 1.0e-10f, "**********|"},  // so does -10
        RealRow{"(1pe10.4e1)", 1.0e-9f, " 1.0000E-9|"},
        RealRow{"(1pe10.4e1)", infinity, "**********|"},
        RealRow{"(1pe10.4e1)", quiet_nan, "**********|"}),
    real_row_name);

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
