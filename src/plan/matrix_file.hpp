// A study's own case matrix, read from a comma-separated text file that a
// spreadsheet can write, and the built-in matrix written in the same format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block.hpp"
#include "plan/case_matrix.hpp"
#include "store/parameter_store.hpp"
#include "input/line_input.hpp"
#include "record/record_template.hpp"

namespace casegen {

// Reads the whole file from `input` into `matrix` (which starts all zero)
// and checks it; throws Failure naming the file, the line and the field:
//   m.csv:14: speed "12,5": not a number
// `condition_record` is the template the case input file writes a condition
// with, its first five items speed (in metres per second), heel, yaw, dkeel
// and drudr: a value that its field would show as asterisks is refused.
//
// The file is what a spreadsheet saves as CSV: a UTF-8 byte order mark is
// passed over, rows of empty cells are skipped and empty cells after the
// sixth column dropped. The header line decides the separator: with
// "heel;set;..." fields are separated by semicolons and a number may have a
// decimal comma instead of its point. A line whose first cell begins with #,
// quoted or not, is a comment. UTF-16 text and spreadsheet files are refused.
//
// A large file (a megabyte or more) fills its tables densely: they are then
// asked for huge pages (base/large_block.hpp), as the matrix should be.
enum class MatrixFileSize : std::uint8_t { small, large };
void read_matrix_file(LineInput& input, CaseMatrix& matrix, const RecordTemplate& condition_record,
                      MatrixFileSize size = MatrixFileSize::small);

// A line of a matrix file that reads but is probably not what was meant.
struct MatrixFileWarning {
    std::int64_t line;
    std::string text;
};

// What a matrix file says beyond its matrix: the line each condition and
// upright speed was read from, so that a later look at the plan can name
// it, and the warnings of the reading, in line order.
class MatrixFileLines {
public:
    explicit MatrixFileLines(MatrixFileSize size);

    // Condition c of set s in group g, all from 1; upright speed j from 1.
    std::int64_t& condition(std::int32_t c, std::int32_t s, std::int32_t g) {
        return static_cast<std::int64_t*>(conditions_.data())[CaseMatrix::cond_cell(c, s, g)];
    }
    std::int64_t condition(std::int32_t c, std::int32_t s, std::int32_t g) const {
        return static_cast<const std::int64_t*>(conditions_.data())[CaseMatrix::cond_cell(c, s, g)];
    }
    std::int64_t& upright(std::int32_t j) { return upright_[j - 1]; }
    std::int64_t upright(std::int32_t j) const { return upright_[j - 1]; }

    std::vector<MatrixFileWarning> warnings;

private:
    LargeBlock conditions_;  // a line per cell of the matrix; the pages of unused cells stay untouched
    std::int64_t upright_[CaseMatrix::maxcond] = {};
};

// The same, keeping the lines and the warnings in `lines`.
void read_matrix_file(LineInput& input, CaseMatrix& matrix, const RecordTemplate& condition_record,
                      MatrixFileLines& lines);

// The matrix in the file format; reading it back gives the same matrix.
std::string format_matrix(const CaseMatrix& matrix);

// Component flags from a comma list out of hull,keel,bulb,wing,frud,rudr,surf.
// Returns false and sets `error` (a short text for a usage message) when the
// list names anything else.
bool parse_components(std::string_view list, LConst& flags, std::string& error);

}  // namespace casegen
