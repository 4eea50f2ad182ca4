#include "plan/csv_fields.hpp"

namespace casegen {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CsvSplit split_csv_line(std::string_view line, std::vector<std::string>& fields) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (true) {
        if (fields.size() <= count) fields.emplace_back();
        std::string& field = fields[count];
        field.clear();
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i == line.size()) {
                    fields.resize(count + 1);
                    return {false, count, "the closing quote is missing"};
                }
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i < line.size() && line[i] != ',') {
                fields.resize(count + 1);
                return {false, count, "text after the closing quote"};
            }
        } else {
            const std::size_t start = i;
            while (i < line.size() && line[i] != ',') ++i;
            std::size_t end = i;
            while (end > start && is_blank(line[end - 1])) --end;
            field.assign(line.substr(start, end - start));
        }
        ++count;
        if (i == line.size()) break;
        ++i;  // the comma
    }
    fields.resize(count);
    return {};
}

}  // namespace casegen
