#include "plan/run_names.hpp"

#include "record/text_field.hpp"
#include "record/edit_output.hpp"
#include "record/write_statement.hpp"

namespace casegen {

namespace {
constexpr float speed_tag_factor = 10.0f;
}

std::int32_t nearest_whole(float x) {
    // In double the sum is exact, so only the halves round away from zero;
    // the conversion then cuts toward zero, without a call.
    const double v = static_cast<double>(x);
    const double shifted = v >= 0.0 ? v + 0.5 : v - 0.5;
    if (!(shifted > -2147483649.0)) return INT32_MIN;  // also NaN
    if (shifted >= 2147483648.0) return INT32_MAX;
    return static_cast<std::int32_t>(shifted);
}

std::int32_t speed_tenths(float knots) { return nearest_whole(knots * speed_tag_factor); }

std::int32_t heel_degrees(float heel) { return nearest_whole(heel); }

bool speed_tag_fits(float knots) {
    const std::int32_t tenths = speed_tenths(knots);
    return tenths >= 0 && tenths <= 999;
}

bool heel_tag_fits(float heel) {
    const std::int32_t degrees = heel_degrees(heel);
    return degrees >= 0 && degrees <= 99;
}

void put_speed_tag(char* out, float knots) {
    // What "(i3.3)" writes: the I3.3 field alone.
    edit_integer(out, static_cast<std::int32_t>(speed_tag_length), 3, speed_tenths(knots));
}

std::string speed_tag(float knots) {
    std::string tag(speed_tag_length, ' ');
    put_speed_tag(tag.data(), knots);
    return tag;
}

std::string heel_tag(float heel) {
    FixedText<heel_tag_length> tag;
    write_field(tag.data(), tag.length, "(i2.2)", {heel_degrees(heel)});
    return std::string(tag.view());
}

std::string set_label(std::int32_t set) {
    if (set == 1) return "a00";
    FixedText<set_label_length> label;
    write_field(label.data(), label.length, "(i3)", {set - 1});
    label[0] = 'r';
    if (set <= 10) label[1] = '0';
    return std::string(label.view());
}

}  // namespace casegen
