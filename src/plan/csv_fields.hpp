// One line of a comma-separated file as a spreadsheet writes it: fields
// separated by commas, blanks around a field dropped, and a field in double
// quotes (which may then hold commas, and "" for a quote) taken as quoted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace casegen {

struct CsvSplit {
    bool ok = true;
    // When not ok: the field (0-based) at fault and what is wrong with it.
    std::size_t bad_field = 0;
    std::string_view problem;
};

// Splits `line` (without its line end) into `fields`, reusing their storage.
CsvSplit split_csv_line(std::string_view line, std::vector<std::string>& fields);

}  // namespace casegen
