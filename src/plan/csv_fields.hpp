// One line of a comma-separated file as a spreadsheet writes it: fields
// separated by commas (or by semicolons, as a spreadsheet set to a locale
// with decimal commas writes them), blanks around a field dropped, and a
// field in double quotes (which may then hold separators, and "" for a
// quote) taken as quoted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace casegen {

class CsvLine {
public:
    // Splits `line` (without its line end). The fields view `line`, or this
    // object's own copy of a quoted field: both must outlive their use.
    // False when a quote is not closed or text follows a closing quote;
    // bad_field() and problem() then say where and what.
    bool split(std::string_view line, char separator = ',');

    // Drops the empty fields after the first `kept` (a spreadsheet writes
    // empty cells up to its last used column).
    void drop_empty_fields_after(std::size_t kept);

    // Whether every field is empty (a row of empty cells).
    bool all_empty() const;

    const std::vector<std::string_view>& fields() const { return fields_; }
    std::size_t bad_field() const { return bad_field_; }
    std::string_view problem() const { return problem_; }

private:
    bool fail(std::string_view problem);

    std::vector<std::string_view> fields_;
    std::string unquoted_;  // quoted fields without their quotes
    std::size_t bad_field_ = 0;
    std::string_view problem_;
};

}  // namespace casegen
