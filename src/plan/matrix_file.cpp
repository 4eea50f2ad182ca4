#include "plan/matrix_file.hpp"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "plan/csv_fields.hpp"
#include "plan/decimal_number.hpp"
#include "plan/run_names.hpp"
#include "plan/run_plan.hpp"
#include "base/failure.hpp"
#include "base/large_block.hpp"
#include "base/text.hpp"
#include "record/write_statement.hpp"

namespace casegen {

namespace {

enum Column : std::size_t { heel_column, set_column, speed_column, yaw_column, dkeel_column, drudr_column };
constexpr std::size_t column_count = 6;
constexpr std::string_view column_names[column_count] = {"heel", "set", "speed", "yaw", "dkeel", "drudr"};
constexpr std::string_view header_line = "heel,set,speed,yaw,dkeel,drudr";
constexpr std::string_view utf8_byte_order_mark = "\xef\xbb\xbf";
constexpr std::string_view upright_word = "upright";

// A real line holds six short fields; anything this long is not a matrix.
constexpr std::size_t longest_line = 65536;
static_assert(longest_line + 1 <= LineInput::longest_take, "a line and the byte that tells it too long in one take");

// Speed tags that fit run from 000 to 999 tenths of a knot.
using TagSet = std::bitset<1000>;


class MatrixFileReader {
public:
    MatrixFileReader(LineInput& input, CaseMatrix& matrix, const RecordTemplate& condition_record,
                     MatrixFileLines& lines)
        : in_(input),
          m_(matrix),
          condition_record_(condition_record),
          condition_fields_{number_field(condition_record, record_item(heel_column)), {},
                            number_field(condition_record, record_item(speed_column)),
                            number_field(condition_record, record_item(yaw_column)),
                            number_field(condition_record, record_item(dkeel_column)),
                            number_field(condition_record, record_item(drudr_column))},
          lines_(lines),
          sets_seen_(static_cast<std::size_t>(CaseMatrix::maxset) * CaseMatrix::maxgroup) {}

    void read() {
        in_.set_step("the case matrix");
        clear_counts();
        refuse_what_is_no_text();
        read_header();
        while (next_content_line()) {
            split_fields();
            if (csv_.all_empty()) continue;  // a row of empty cells
            read_condition_line();
        }
        if (m_.nku == 0 && groups_ == 0)
            fail_at(header_line_number_, "no runs: no condition or upright line follows the header line");
        check_sets_without_gaps();
    }

private:
    // Counts only: the cells beyond them are never read.
    void clear_counts() {
        m_.nku = 0;
        std::fill(std::begin(m_.nset), std::end(m_.nset), 0);
        std::fill(std::begin(m_.ncond_cells), std::end(m_.ncond_cells), 0);
        std::fill(std::begin(m_.heelg), std::end(m_.heelg), 0.0f);
    }

    // Moves to the next line that is neither blank nor a comment and views
    // it in line_ without its line end; false at the end of the file.
    // Comments and blank lines of any length pass.
    bool next_content_line() {
        while (true) {
            if (!at_first_line_ && !in_.next_line()) return false;
            at_first_line_ = false;
            if (in_.line_number() == 1 && starts_with(utf8_byte_order_mark)) in_.advance(utf8_byte_order_mark.size());
            in_.consume_while(is_blank);
            line_ = in_.take(longest_line + 1);
            if (line_.empty() || line_.front() == '#' || line_ == "\r" || quoted_comment(line_)) continue;
            if (line_.size() > longest_line) fail("line longer than " + std::to_string(longest_line) + " characters");
            if (line_.back() == '\r') line_.remove_suffix(1);
            return true;
        }
    }

    // A spreadsheet saves a comment cell that holds a separator in quotes:
    // "# speeds in knots; heel in degrees";;;
    static bool quoted_comment(std::string_view line) {
        if (line.front() != '"') return false;
        std::size_t k = 1;
        while (k < line.size() && is_blank(line[k])) ++k;
        return k < line.size() && line[k] == '#';
    }

    bool starts_with(std::string_view bytes) {
        for (std::size_t k = 0; k < bytes.size(); ++k)
            if (in_.peek(k) != static_cast<unsigned char>(bytes[k])) return false;
        return true;
    }

    [[noreturn]] void fail_utf16(std::int64_t line) const {
        fail_at(line, "the file is UTF-16 text; save it as CSV in UTF-8 (or ASCII) instead");
    }

    // UTF-16 begins with FF FE or FE FF; a spreadsheet's own file (.xlsx,
    // .ods) is a zip archive, which begins with PK and two bytes 3 and 4.
    void refuse_what_is_no_text() {
        if (!in_.next_line()) fail_at(1, "end of file before the header line " + std::string(header_line));
        if (starts_with("\xff\xfe") || starts_with("\xfe\xff")) fail_utf16(1);
        if (starts_with("PK\x03\x04"))
            fail_at(1, "the file is a spreadsheet file (such as .xlsx or .ods), not text: save it as CSV");
        at_first_line_ = true;
    }

    void split_fields() {
        if (!csv_.split(line_, separator_)) fail(field_name(csv_.bad_field()) + ": " + std::string(csv_.problem()));
        csv_.drop_empty_fields_after(column_count);
    }

    const std::vector<std::string_view>& fields() const { return csv_.fields(); }

    // The six names after one more column: ",heel,set,..." or "Unnamed: 0,heel,set,...".
    bool has_index_column() const {
        if (fields().size() != column_count + 1) return false;
        for (std::size_t c = 0; c < column_count; ++c)
            if (fields()[c + 1] != column_names[c]) return false;
        return true;
    }

    bool header_matches() const {
        bool matches = fields().size() == column_count;
        for (std::size_t c = 0; matches && c < column_count; ++c) matches = fields()[c] == column_names[c];
        return matches;
    }

    // The first line that is not blank, a comment or a row of empty cells;
    // its separator is that of the whole file.
    void read_header() {
        while (true) {
            if (!next_content_line())
                fail_at(in_.line_number() + 1, "end of file before the header line " + std::string(header_line));
            // UTF-16 without a byte order mark has a NUL beside every ASCII character.
            if (line_.find('\0') != std::string_view::npos) fail_utf16(in_.line_number());
            bool empty_row = false;
            for (const char separator : {',', ';'}) {
                separator_ = separator;
                if (!csv_.split(line_, separator_)) continue;
                csv_.drop_empty_fields_after(column_count);
                if (header_matches()) {
                    header_line_number_ = in_.line_number();
                    return;
                }
                if (has_index_column())
                    fail("the header line has a column before " + std::string(header_line) +
                         ", an index column as pandas writes one unless to_csv is given index=False: save the file "
                         "without it");
                empty_row = empty_row || csv_.all_empty();
            }
            if (!empty_row)
                fail("the header line must be " + std::string(header_line) +
                     " (or the same with semicolons), not \"" + printable(line_) + "\"");
        }
    }

    void read_condition_line() {
        if (fields().size() != column_count)
            fail(std::to_string(fields().size()) + (fields().size() == 1 ? " field" : " fields") +
                 " where a line holds 6: " + std::string(header_line));
        if (fields()[heel_column] == upright_word) {
            read_upright_speed();
        } else {
            read_condition();
        }
    }

    void read_upright_speed() {
        require_empty(set_column);
        const float knots = number(speed_column);
        require_speed_tag(knots);
        require_field_fits(speed_column, metres_per_second(knots));
        for (Column c : {yaw_column, dkeel_column, drudr_column}) require_empty(c);

        if (m_.nku == CaseMatrix::maxcond)
            fail("more than " + std::to_string(CaseMatrix::maxcond) + " upright speeds");
        const std::int32_t tenths = speed_tenths(knots);
        if (upright_tags_.test(static_cast<std::size_t>(tenths))) {
            std::int32_t j = 0;
            while (speed_tenths(m_.spdku[j]) != tenths) ++j;
            fail_name_used("ku" + speed_tag(knots), lines_.upright(j + 1),
                           m_.spdku[j] == knots ? "is the line there twice?" : tenth_of_a_knot);
        }
        upright_tags_.set(static_cast<std::size_t>(tenths));
        lines_.upright(m_.nku + 1) = in_.line_number();
        m_.spdku[m_.nku++] = knots;
    }

    void read_condition() {
        const float heel = number(heel_column);
        if (!heel_tag_fits(heel))
            fail_field(heel_column, "run names hold heels from 0 to 99 degrees, to the nearest whole degree");
        const std::int32_t set = set_number();
        const float knots = number(speed_column);
        require_speed_tag(knots);
        const float yaw = number(yaw_column);
        const float dkeel = number(dkeel_column);
        const float drudr = number(drudr_column);
        require_field_fits(heel_column, heel);
        require_field_fits(speed_column, metres_per_second(knots));
        for (auto [c, value] : {std::pair{yaw_column, yaw}, {dkeel_column, dkeel}, {drudr_column, drudr}})
            require_field_fits(c, value);

        const std::int32_t g = find_or_open_group(heel);
        if (set > CaseMatrix::maxset)
            fail_field(set_column, "more than " + std::to_string(CaseMatrix::maxset) + " sets at heel " +
                                       shortest_decimal(heel));
        const std::int32_t c = m_.ncond(set, g) + 1;
        if (c > CaseMatrix::maxcond)
            fail("more than " + std::to_string(CaseMatrix::maxcond) + " conditions in set " +
                 std::to_string(set) + " at heel " + shortest_decimal(heel));

        // Conditions of one run differ only in their speed tags.
        const std::int32_t tenths = speed_tenths(knots);
        SetSeen& seen = set_seen(set, g);
        if (seen.tags.test(static_cast<std::size_t>(tenths))) {
            std::int32_t j = 1;
            while (speed_tenths(m_.speedm(j, set, g)) != tenths) ++j;
            fail_name_used("r" + heel_tag(heel) + speed_tag(knots) + set_label(set), lines_.condition(j, set, g),
                           same_name_hint(m_.condition_cells[CaseMatrix::cond_cell(j, set, g)],
                                          {knots, yaw, dkeel, drudr}));
        }
        seen.tags.set(static_cast<std::size_t>(tenths));
        lines_.condition(c, set, g) = in_.line_number();

        m_.ncond(set, g) = c;
        m_.nset[g - 1] = std::max(m_.nset[g - 1], set);
        m_.speedm(c, set, g) = knots;
        m_.yawm(c, set, g) = yaw;
        m_.dkeelm(c, set, g) = dkeel;
        m_.drudrm(c, set, g) = drudr;
    }

    // The group of this heel, opened when the heel is new. Lines of one heel
    // mostly follow each other: the last line's group is looked at first.
    std::int32_t find_or_open_group(float heel) {
        if (last_group_ > 0 && m_.heelg[last_group_ - 1] == heel) return last_group_;
        for (std::int32_t g = 1; g <= groups_; ++g) {
            if (m_.heelg[g - 1] == heel) {
                last_group_ = g;
                return g;
            }
        }
        if (groups_ == CaseMatrix::maxgroup)
            fail("more than " + std::to_string(CaseMatrix::maxgroup) + " groups (a 26th heel)");
        // Two groups with one tag would write runs of the same names.
        for (std::int32_t g = 1; g <= groups_; ++g) {
            if (heel_degrees(m_.heelg[g - 1]) == heel_degrees(heel))
                fail_field(heel_column, "heel tag " + heel_tag(heel) + " is already that of heel " +
                                            shortest_decimal(m_.heelg[g - 1]) + " on line " +
                                            std::to_string(group_lines_[g - 1]));
        }
        group_lines_[groups_] = in_.line_number();
        if (static_cast<float>(heel_degrees(heel)) != heel) {
            lines_.warnings.push_back(
                {in_.line_number(), "heel " + shortest_decimal(heel) +
                                        " is not a whole number of degrees: run names hold the nearest, " +
                                        heel_tag(heel) + " (r" + heel_tag(heel) + set_label(1) + ", ...)"});
        }
        m_.heelg[groups_] = heel;
        last_group_ = ++groups_;
        return last_group_;
    }

    std::int32_t set_number() {
        const float set = number(set_column);
        // Floats from 2^23 on are all whole.
        const bool whole = set >= 8388608.0f ||
                           (set >= 1.0f && static_cast<float>(static_cast<std::int32_t>(set)) == set);
        if (!(set >= 1.0f) || !whole) fail_field(set_column, "not a whole number of 1 or more");
        return set > static_cast<float>(CaseMatrix::maxset + 1) ? CaseMatrix::maxset + 1
                                                               : static_cast<std::int32_t>(set);
    }

    // Every group's sets run from 1 to its highest without a gap.
    void check_sets_without_gaps() const {
        for (std::int32_t g = 1; g <= groups_; ++g) {
            for (std::int32_t missing = 1; missing <= m_.nset[g - 1]; ++missing) {
                if (m_.ncond(missing, g) > 0) continue;
                // Blame the first line of a later set.
                std::int64_t line = std::numeric_limits<std::int64_t>::max();
                std::int32_t later = 0;
                for (std::int32_t s = missing + 1; s <= m_.nset[g - 1]; ++s) {
                    if (m_.ncond(s, g) == 0 || lines_.condition(1, s, g) >= line) continue;
                    line = lines_.condition(1, s, g);
                    later = s;
                }
                fail_at(line, "set " + std::to_string(later) + " at heel " + shortest_decimal(m_.heelg[g - 1]) +
                                  " comes without set " + std::to_string(missing));
            }
        }
    }

    // A column's number. Most columns repeat the line before (a heel, a set
    // and its angles over its speeds): the same text in the same column is
    // the same number, read once.
    float number(Column c) {
        std::string_view text = fields()[c];
        LastNumber& last = last_numbers_[c];
        if (last.read && text == last.text) return last.value;
        const float value = read_number(c, text);
        last.text.assign(text);
        last.value = value;
        last.read = true;
        return value;
    }

    float read_number(Column c, std::string_view text) {
        if (text.empty()) fail_field(c, "a number is needed");
        // With semicolons between the fields a number may have a decimal
        // comma in place of its point; never both, and no thousands separator.
        if (separator_ == ';' && text.find(',') != std::string_view::npos) {
            if (text.find('.') != std::string_view::npos)
                fail_field(c, "not a number: a decimal comma and a point in one number");
            with_point_ = text;
            std::replace(with_point_.begin(), with_point_.end(), ',', '.');
            text = with_point_;
        }
        float value = 0.0f;
        switch (read_decimal(text, value)) {
        case DecimalRead::ok: return value;
        case DecimalRead::not_a_number:
            fail_field(c, c == heel_column ? "not a number, nor the word upright" : "not a number");
        case DecimalRead::too_large: fail_field(c, "too large for single precision");
        }
        fail_field(c, "not a number");
    }

    void require_speed_tag(float knots) {
        if (!speed_tag_fits(knots))
            fail_field(speed_column, "run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot");
    }

    // The condition record's item for each column; the set has none.
    static int record_item(Column c) {
        switch (c) {
        case speed_column: return 0;
        case heel_column: return 1;
        case yaw_column: return 2;
        case dkeel_column: return 3;
        case drudr_column: return 4;
        case set_column: break;
        }
        return -1;
    }

    // The case input file would show a value too wide for its field as
    // asterisks; the matrix file refuses it. Decided by rendering it.
    void require_field_fits(Column c, float value) {
        if (number_fits(condition_fields_[c], value)) return;
        const std::string field = render_item(condition_record_, record_item(c), value);
        fail_field(c, std::string("too wide for its field in the case input file, which would hold ") +
                          (c == speed_column ? "its metres per second as " : "it as ") + "\"" + field + "\"");
    }

    void require_empty(Column c) {
        if (!fields()[c].empty()) fail_field(c, "must be empty on an upright line");
    }

    static constexpr const char* tenth_of_a_knot = "a name holds the speed to a tenth of a knot";

    // Why a condition of a set has the name of another: a set's conditions
    // are named by their speeds alone.
    static std::string same_name_hint(const ConditionCell& earlier, const ConditionCell& now) {
        std::vector<std::string> differing;
        for (auto [name, a, b] : {std::tuple{"yaw", earlier.yaw, now.yaw},
                                  {"dkeel", earlier.dkeel, now.dkeel},
                                  {"drudr", earlier.drudr, now.drudr}}) {
            if (a != b) differing.emplace_back(name);
        }
        if (!differing.empty()) {
            std::string each = differing.front();
            for (std::size_t k = 1; k < differing.size(); ++k)
                each += (k + 1 == differing.size() ? " and " : ", ") + differing[k];
            return "the conditions of a set are named by their speeds alone: each " + each +
                   " needs a set of its own";
        }
        return earlier.speed == now.speed ? "is the line there twice?" : tenth_of_a_knot;
    }

    [[noreturn]] void fail_name_used(const std::string& name, std::int64_t earlier_line,
                                     const std::string& hint) const {
        fail_field(speed_column, "condition name " + name + " is already that of line " +
                                     std::to_string(earlier_line) + "; " + hint);
    }

    struct SetSeen {
        TagSet tags;  // the speed tags the set uses so far
    };

    // Made when the set's first line is read: most of the 2500 never are.
    SetSeen& set_seen(std::int32_t s, std::int32_t g) {
        std::unique_ptr<SetSeen>& seen = sets_seen_[static_cast<std::size_t>(CaseMatrix::set_cell(s, g))];
        if (!seen) seen = std::make_unique<SetSeen>();
        return *seen;
    }

    static std::string field_name(std::size_t index) {
        if (index < column_count) return std::string(column_names[index]);
        return "field " + std::to_string(index + 1);
    }

    [[noreturn]] void fail_field(Column c, const std::string& what) const {
        fail(field_name(c) + " \"" + printable(fields()[c]) + "\": " + what);
    }

    [[noreturn]] void fail(const std::string& what) const { fail_at(in_.line_number(), what); }

    [[noreturn]] void fail_at(std::int64_t line, const std::string& what) const {
        throw Failure(line_prefix(in_.name(), line) + what);
    }

    LineInput& in_;
    CaseMatrix& m_;
    const RecordTemplate& condition_record_;
    // The condition record's field of each column; the set has none.
    const NumberField condition_fields_[column_count];
    char separator_ = ',';
    bool at_first_line_ = false;  // next_line() has already moved to line 1
    std::int64_t header_line_number_ = 0;
    std::string_view line_;  // in the input's buffer, until the next line is read
    CsvLine csv_;
    std::string with_point_;  // a number of decimal commas, with points
    struct LastNumber {
        bool read = false;
        std::string text;
        float value = 0.0f;
    };
    LastNumber last_numbers_[column_count];
    std::int32_t groups_ = 0;
    std::int32_t last_group_ = 0;  // the group of the last condition line
    // Where each group and upright speed was read, and the speed tags in
    // use, for the checks and the diagnostics that point back to a line.
    std::int64_t group_lines_[CaseMatrix::maxgroup] = {};
    TagSet upright_tags_;
    // The line each condition and upright speed was read from, and the warnings.
    MatrixFileLines& lines_;
    std::vector<std::unique_ptr<SetSeen>> sets_seen_;
};

}  // namespace

MatrixFileLines::MatrixFileLines(MatrixFileSize size)
    : conditions_(sizeof(std::int64_t) * CaseMatrix::maxcond * CaseMatrix::maxset * CaseMatrix::maxgroup,
                  size == MatrixFileSize::large) {}

void read_matrix_file(LineInput& input, CaseMatrix& matrix, const RecordTemplate& condition_record,
                      MatrixFileLines& lines) {
    MatrixFileReader(input, matrix, condition_record, lines).read();
}

void read_matrix_file(LineInput& input, CaseMatrix& matrix, const RecordTemplate& condition_record,
                      MatrixFileSize size) {
    MatrixFileLines lines(size);
    read_matrix_file(input, matrix, condition_record, lines);
}

}  // namespace casegen
