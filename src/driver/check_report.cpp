/*
 * Formats a finished DeckCheck as text and writes nothing itself. The report is a deck section and
 * a plan section, each a heading followed by rows of strings that one table function lines up.
 * Values are shown as the files will hold them: deck values come ready in check.shown, condition
 * values are rendered here through the record template. Warnings are formatted apart, so that they
 * can go to another stream.
 */
#include "driver/check_report.hpp"

#include <algorithm>
#include <vector>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "outdat/record_templates.hpp"
#include "plan/decimal_number.hpp"
#include "record/write_statement.hpp"

namespace casegen {

namespace {

using Row = std::vector<std::string>;

// Columns separated by two blanks; `right` columns are right-aligned, the
// others padded on the right; no line ends in a blank.
std::string table(const std::vector<Row>& rows, const std::vector<bool>& right) {
    // Two passes: the widest cell of each column is found first, then the rows are padded to it. A
    // row may have fewer cells than `right`, but not more, since both vectors are indexed by its
    // cells. Widths count bytes.
    std::vector<std::size_t> width(right.size(), 0);
    for (const Row& row : rows) {
        for (std::size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], row[k].size());
    }
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) line += "  ";
            const std::string pad(width[k] - row[k].size(), ' ');
            line += right[k] ? pad + row[k] : row[k] + pad;
        }
        // For a line of blanks alone the search gives npos, and npos + 1 is 0, so the whole line
        // goes.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

std::string input_lines(const ReadDeckLine& line) {
    // A deck line read from one input line shows as "14", one spread over three as "14-16".
    std::string text = std::to_string(line.first_input);
    if (line.last_input != line.first_input) text += "-" + std::to_string(line.last_input);
    return text;
}

std::string deck_line_content(const DeckCheck& check, const ReadDeckLine& line) {
    // Comments and texts are quoted and cut at their limits; other lines list their values as
    // name=value pairs separated by a blank. A text line must hold at least one value, as its
    // first is taken unasked.
    if (line.kind == DeckLineKind::comment) return quoted(line.comment, 60);
    const auto shown = [&check](DeckValue v) -> const std::string& {
        return check.shown[static_cast<std::size_t>(v)];
    };
    if (line.kind == DeckLineKind::text) return quoted(shown(line.values.front()), 255);
    std::string content;
    for (DeckValue value : line.values) {
        if (!content.empty()) content += ' ';
        content += std::string(field_name(value)) + "=" + shown(value);
        // Marks a value that was read but that check.written does not count as written.
        if (!check.written[static_cast<std::size_t>(value)]) content += " (in no file)";
    }
    return content;
}

std::string deck_section(const DeckCheck& check) {
    std::vector<Row> rows{{"line", "input", "holds", "as the files hold it"}};
    for (const ReadDeckLine& line : check.lines) {
        rows.push_back({std::to_string(line.number), input_lines(line),
                        line.kind == DeckLineKind::comment ? "comment" : std::string(line.what),
                        deck_line_content(check, line)});
    }
    return "setup deck " + check.deck_name + ", " + std::to_string(check.lines.size()) + " lines\n" +
           table(rows, {true, true, false, false});
}

std::string component_list(const LConst& l) {
    // The order here is the order in the report, whatever the deck's order.
    const struct {
        bool present;
        const char* name;
    } components[] = {{l.lhull, "hull"}, {l.lkeel, "keel"}, {l.lbulb, "bulb"}, {l.lwing, "wing"},
                      {l.lfrud, "frud"}, {l.lrudr, "rudr"}, {l.lsurf, "surf"}};
    std::string list;
    for (const auto& c : components) {
        if (!c.present) continue;
        if (!list.empty()) list += ' ';
        list += c.name;
    }
    return list.empty() ? "none" : list;
}

std::string plan_section(const DeckCheck& check) {
    const RunPlan& plan = check.plan;
    std::string out = "run plan: " + std::to_string(plan.runs.size()) + (plan.runs.size() == 1 ? " run" : " runs") +
                      ", components " + component_list(plan.components) + "\n";
    // With no runs the heading stands alone, without an empty table under it.
    if (plan.runs.empty()) return out;
    // The speed in knots as the matrix gives it, then the condition values
    // as the DATASET section writes them, the speed in metres per second.
    std::vector<Row> rows{{"#", "run", "kind", "dataset", "restart", "condition", "knots", "speed m/s", "heel", "yaw",
                           "dkeel", "drudr"}};
    for (std::size_t k = 0; k < plan.runs.size(); ++k) {
        const PlannedRun& run = plan.runs[k];
        bool first = true;
        for (const PlannedCondition& c : plan.conditions(run)) {
            // Five empty cells stand under the run's own columns, so a run's second and later
            // conditions line up below its first. Only the first row has them filled in.
            Row row(5);
            if (first) {
                // Runs are numbered from 1 in the report, but restart_records is indexed from 0
                // and needs an entry for each run.
                row = {std::to_string(k + 1), run.name, std::string(kind_name(run.kind)), run.dataset_directory,
                       printable(check.restart_records[k], 300)};
            }
            first = false;
            row.push_back(printable(c.name, 300));
            row.push_back(shortest_decimal(c.knots));
            int item = 0;
            for (float value : {c.speed, c.heel, c.yaw, c.dkeel, c.drudr}) {
                // The item number counts along with the list above, from speed as 0 to drudr as 4,
                // so the list must keep the order of the items in records::condition.
                std::string field = render_item(records::condition, item++, value);
                // The template may pad a field on the left; the table does its own aligning, so
                // these blanks would only widen the column.
                field.erase(0, field.find_first_not_of(' '));
                row.push_back(field);
            }
            rows.push_back(std::move(row));
        }
        if (run.condition_count == 0) {
            // The loop above adds no row for a run without conditions, so it gets one here with
            // its first five columns only.
            rows.push_back({std::to_string(k + 1), run.name, std::string(kind_name(run.kind)), run.dataset_directory,
                            printable(check.restart_records[k], 300)});
        }
    }
    // One flag for each of the twelve headings: the run number and the six numeric columns are
    // right-aligned, the five texts between them are not. A new column needs its flag here as
    // well.
    return out + table(rows, {true, false, false, false, false, false, true, true, true, true, true, true});
}

}  // namespace

std::string format_check_report(const DeckCheck& check) {
    return deck_section(check) + "\n" + plan_section(check);
}

std::string format_warnings(const DeckCheck& check) {
    std::string out;
    for (const DeckWarning& w : check.warnings) {
        out += (w.line == 0 ? std::string("casegen") : check.deck_name + ":" + std::to_string(w.line)) + ": warning: " +
               w.text + "\n";
    }
    return out;
}

}  // namespace casegen
