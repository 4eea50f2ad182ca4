// Readable names for parameterised tests: GoogleTest otherwise numbers the
// cases, or prints a parameter struct as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace casegen::testing {

// A test name made from a text: letters and digits kept, every other run of
// characters one underscore ("(3f10.5,i5)" gives "3f10_5_i5"), "empty" for
// nothing left.
std::string name_from_text(std::string_view text);

// "row<index>_" and the name from the text, kept short: for tables whose
// texts may repeat or reduce to the same name.
std::string row_name(std::size_t index, std::string_view text);

// Numbers in test names: "m" for the minus sign, "p" for the point
// (-0.25 gives "m0p25", 1e-05 gives "1em05").
std::string value_name(std::int32_t value);
std::string value_name(float value);

// A name generator for INSTANTIATE_TEST_SUITE_P over parameters that have a
// text member `name`, or are texts themselves.
struct NameFromText {
    template <class Info>
    std::string operator()(const Info& info) const {
        if constexpr (requires { info.param.name; })
            return name_from_text(info.param.name);
        else
            return name_from_text(info.param);
    }
};

}  // namespace casegen::testing
