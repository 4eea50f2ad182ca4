// A repeated record of F fields makes again only the fields whose values
// changed, and comes to the bytes a write statement of its template makes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "record/repeated_fixed_record.hpp"
#include "record/write_statement.hpp"

namespace casegen {
namespace {

using Values = std::array<float, 7>;

std::string written(const RecordTemplate& tmpl, const Values& v) {
    std::vector<Item> items(v.begin(), v.end());
    std::string out;
    render_records(out, tmpl, std::span<const Item>(items));
    return out;
}

// Each row is one record of a sequence: repeats, one field changed, signs of
// zero and other bit patterns of equal value, fields of asterisks, ties.
TEST(RepeatedFixedRecord, ASequenceComesOutAsWriteStatementsMakeIt) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::bit_cast<float>(std::uint32_t{1});  // the smallest subnormal
    const Values rows[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.05144f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, -0.0f},
        {0.0f, -0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.000005f, 0.000015f, -0.000004f, -0.000005f, 0.125f, 0.25f, tiny},
        {9999.99999f, 10000.0f, -999.99999f, -1000.0f, 1e30f, -1e30f, 123.456789f},
        {9999.99999f, 10000.0f, -999.99999f, -1000.0f, 1e30f, -1e30f, 123.456789f},
        {nan, inf, -inf, 1.0f, 1.0f, 1.0f, 1.0f},
        {nan, inf, -inf, 2.0f, 1.0f, 1.0f, 1.0f},
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
    };
    for (const RecordTemplate& tmpl : {RecordTemplate("(7f10.5)"), RecordTemplate("(f6.0,2f10.1,f4.2,f20.10,2f10.6)")}) {
        RepeatedFixedRecord<7> repeated(tmpl);
        for (const Values& v : rows) {
            const std::string expected = written(tmpl, v);
            EXPECT_EQ(std::string(repeated.record(v)), expected) << expected;
        }
    }
}

TEST(RepeatedFixedRecord, TakesOnlyATemplateOfItsFieldsAlone) {
    for (const RecordTemplate& tmpl : {RecordTemplate("(6f10.5)"), RecordTemplate("(8f10.5)"),
                                       RecordTemplate("(6f10.5,i10)"), RecordTemplate("(7f10.5,1x)"),
                                       RecordTemplate("(7e10.3)")}) {
        EXPECT_THROW(RepeatedFixedRecord<7>{tmpl}, InternalError);
    }
}

}  // namespace
}  // namespace casegen
