// Input files opened by name: the setup deck and the case matrix file.
#pragma once

#include <string>
#include <string_view>

#include "input/line_input.hpp"

namespace casegen {

// Opens `path` for line-by-line reading; the input is named `path` in
// diagnostics. Throws Failure naming `step` when it cannot be opened or is a
// directory. The file stays open as long as the LineInput (or a copy) lives.
LineInput open_input_file(const std::string& path, std::string_view step);

}  // namespace casegen
