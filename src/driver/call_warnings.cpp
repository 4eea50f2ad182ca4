/*
 * Gathers the warnings of a call into one list of finished lines and then prints them or fails on
 * them. The deck's lines come first, split out of the text format_warnings makes. The matrix
 * reader's warnings and the plan's values out of line are merged behind them, sorted by line.
 * report_warnings takes that list as it is, so the order seen is the order built here.
 */
#include "driver/call_warnings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/failure.hpp"
#include "driver/check_report.hpp"
#include "plot/out_of_line.hpp"

namespace casegen {

namespace {

struct LineWarning {
    std::int64_t line;  // of the matrix file; 0 when none is known
    std::string text;
};

// The line of the matrix file that condition `c` (from 0) of `run` was read
// from; 0 for none.
std::int64_t matrix_line(const PlannedRun& run, std::size_t c, const MatrixFileLines* lines) {
    if (lines == nullptr) return 0;
    // Conditions count from 0 in the plan but from 1 in the line lookup: c = 0 asks for condition
    // 1.
    const auto condition = static_cast<std::int32_t>(c + 1);
    if (run.kind == RunKind::upright) return lines->upright(condition);
    if (run.kind == RunKind::base) return lines->condition(condition, run.set, run.group);
    return 0;
}

}  // namespace

std::vector<std::string> call_warnings(const DeckCheck& check, std::string_view matrix_file,
                                       const MatrixFileLines* matrix_lines) {
    std::vector<std::string> out;
    const std::string deck = format_warnings(check);
    for (std::size_t start = 0; start < deck.size();) {
        const std::size_t end = deck.find('\n', start);
        // Each line from format_warnings ends in a newline, so end is found every time and the
        // loop stops once start reaches the text's size.
        out.push_back(deck.substr(start, end - start));
        start = end + 1;
    }

    std::vector<LineWarning> matrix;
    if (matrix_lines != nullptr) {
        for (const MatrixFileWarning& w : matrix_lines->warnings) matrix.push_back({w.line, w.text});
    }
    // A follow-up's condition is its base run's first: named once, there.
    const RunPlan& plan = check.plan;
    for (const OutOfLine& o : find_out_of_line(plan).values) {
        const PlannedRun& run = plan.runs[o.run];
        if (run.follow_up()) continue;
        const PlannedCondition& c = plan.conditions(run)[o.condition];
        matrix.push_back({matrix_line(run, o.condition, matrix_lines),
                          std::string(quantity_name(o.quantity)) + " " + value_text(quantity_value(c, o.quantity)) +
                              (o.quantity == Quantity::speed ? " knots" : "") + " of run " + run.name +
                              ", condition " + c.name + ", is out of line: " + o.reason});
    }
    std::stable_sort(matrix.begin(), matrix.end(),
                     [](const LineWarning& a, const LineWarning& b) { return a.line < b.line; });
    for (const LineWarning& w : matrix) {
        // A place is given only when both line and file name are known; otherwise the program's
        // name stands in for it.
        out.push_back((w.line == 0 || matrix_file.empty() ? std::string("casegen")
                                                          : std::string(matrix_file) + ":" + std::to_string(w.line)) +
                      ": warning: " + w.text);
    }
    return out;
}

void report_warnings(const std::vector<std::string>& warnings, bool quiet, bool strict) {
    if (warnings.empty()) return;
    // With strict the lines are printed even when quiet, since the failure below speaks of the
    // warnings "above".
    if (!quiet || strict) {
        std::string text;
        for (const std::string& w : warnings) text += w + "\n";
        std::fputs(text.c_str(), stderr);
    }
    if (strict) {
        throw Failure("--strict: " + std::to_string(warnings.size()) +
                      (warnings.size() == 1 ? " warning" : " warnings") + " above, so nothing is written");
    }
}

}  // namespace casegen
