/*
 * Splits one line into field views in a single pass from left to right. A plain field views the
 * line itself, while a quoted one is unescaped into a buffer shared by the whole line, which the
 * next split clears. A failed split keeps the fields read before the bad one, and their count is
 * its index.
 */
#include "plan/csv_fields.hpp"

#include "base/text.hpp"

namespace casegen {

bool CsvLine::fail(std::string_view problem) {
    bad_field_ = fields_.size();
    problem_ = problem;
    return false;
}

bool CsvLine::split(std::string_view line, char separator) {
    fields_.clear();
    unquoted_.clear();
    // Quoted fields are never longer than the line: the copies never move.
    unquoted_.reserve(line.size());
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i < line.size() && line[i] == '"') {
            const std::size_t start = unquoted_.size();
            ++i;
            while (true) {
                if (i == line.size()) return fail("the closing quote is missing");
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        unquoted_ += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                unquoted_ += line[i++];
            }
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i < line.size() && line[i] != separator) return fail("text after the closing quote");
            // The view stops at the buffer's present end, so quoted fields appended later do not
            // lengthen it.
            fields_.push_back(std::string_view(unquoted_).substr(start));
        } else {
            const std::size_t start = i;
            while (i < line.size() && line[i] != separator) ++i;
            std::size_t end = i;
            while (end > start && is_blank(line[end - 1])) --end;
            fields_.push_back(line.substr(start, end - start));
        }
        // Tested before the separator is skipped: "a," comes round once more and yields a second,
        // empty field.
        if (i == line.size()) return true;
        ++i;  // the separator
    }
}

// Stops at the first field with text, so more than kept may remain: with kept 2, "a,,b,," goes
// from five fields to three.
void CsvLine::drop_empty_fields_after(std::size_t kept) {
    while (fields_.size() > kept && fields_.back().empty()) fields_.pop_back();
}

bool CsvLine::all_empty() const {
    for (std::string_view field : fields_)
        if (!field.empty()) return false;
    return true;
}

}  // namespace casegen
