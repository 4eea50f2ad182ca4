/*
 * Turns a case matrix into comma-separated text, one row of six fields per upright speed or
 * condition under a fixed header line. Set and condition numbers count from 1 in the matrix
 * accessors, while the plain arrays are indexed from 0.
 */
#include <string>

#include "plan/decimal_number.hpp"
#include "plan/matrix_file.hpp"

namespace casegen {

namespace {

// The views are read only during the call, so a caller may pass temporaries.
void append_fields(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += ',';
        out += field;
        first = false;
    }
    out += '\n';
}

}  // namespace

// Upright speeds first, then every condition group by group and set by set,
// in the order the run plan takes them.
std::string format_matrix(const CaseMatrix& m) {
    std::string out = "heel,set,speed,yaw,dkeel,drudr\n";
    // An upright row fills just its first and third fields: 7.25 knots gives upright,,7.25,,, and
    // stopping at maxcond keeps a larger count inside the table.
    for (std::int32_t j = 0; j < m.nku && j < CaseMatrix::maxcond; ++j)
        append_fields(out, {"upright", "", shortest_decimal(m.spdku[j]), "", "", ""});
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        const std::string heel = shortest_decimal(m.heelg[g - 1]);
        for (std::int32_t s = 1; s <= m.nset[g - 1] && s <= CaseMatrix::maxset; ++s) {
            const std::string set = std::to_string(s);
            for (std::int32_t c = 1; c <= m.ncond(s, g) && c <= CaseMatrix::maxcond; ++c)
                append_fields(out, {heel, set, shortest_decimal(m.speedm(c, s, g)),
                                    shortest_decimal(m.yawm(c, s, g)), shortest_decimal(m.dkeelm(c, s, g)),
                                    shortest_decimal(m.drudrm(c, s, g))});
        }
    }
    return out;
}

}  // namespace casegen
