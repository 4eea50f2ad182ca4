// A case matrix given as lists of values instead of a file: every heel is a
// group; within it every combination of yaw, dkeel and drudr (yaw
// outermost, drudr innermost) is a set, whose conditions are the speeds;
// the upright speeds make the upright runs. A list is comma-separated values
// and ranges FIRST:LAST:STEP, stepped in exact decimal arithmetic.
//
// The sweep becomes the text of a matrix file, which is read like any
// other (read_matrix_file): a sweep and its printed matrix are one matrix
// by construction. The sweep's own checks come first, so that a list that
// breaks a limit of the matrix or of the run names is refused by the option
// that gave it, before anything is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/case_matrix.hpp"
#include "record/record_template.hpp"

namespace casegen {

enum class SweepAxis : std::uint8_t { heel, speed, yaw, dkeel, drudr, upright_speed };
inline constexpr std::size_t sweep_axis_count = 6;

// The option of an axis without its dashes: "heel", ..., "upright-speed".
std::string_view sweep_option_name(SweepAxis axis);

// One value of a list: its text (as given, or a range's exact value) and
// the single-precision value that text reads as in a matrix file.
struct SweepValue {
    std::string text;
    float value = 0.0f;
};

// No list can give more values than a set has conditions or a group sets.
inline constexpr std::size_t most_sweep_values = 100;

struct SweepList {
    std::string text;  // as given; empty: the option was not given
    // How many values the list gives, in decimal: a range may give more
    // than any integer holds.
    std::string count;
    // Every value, in the order given, when there are at most
    // most_sweep_values of them; else empty.
    std::vector<SweepValue> values;

    bool given() const { return !text.empty(); }
};

struct Sweep {
    std::array<SweepList, sweep_axis_count> lists;

    SweepList& operator[](SweepAxis axis) { return lists[static_cast<std::size_t>(axis)]; }
    const SweepList& operator[](SweepAxis axis) const { return lists[static_cast<std::size_t>(axis)]; }
    // Whether any sweep option was given.
    bool given() const;
};

// Reads the LIST of an axis's option into `list`. Returns "" or what is
// wrong with it, a whole usage message naming the option:
//   option --speed: range "12:0:2" runs down: FIRST is above LAST
//   --speed gives 8 twice
std::string read_sweep_list(SweepAxis axis, std::string_view text, SweepList& list);

// The checks of the matrix the lists make, each naming the option whose
// values break it: --speed given, the limits of the matrix, the heel and
// speed tags, names given twice, values too wide for the case input file's
// condition record `condition_record` (its first five items speed in
// metres per second, heel, yaw, dkeel, drudr). Returns "" or the message:
//   --speed gives 121 conditions per set; a set holds at most 100
std::string check_sweep(const Sweep& sweep, const RecordTemplate& condition_record);

// The sweep as a matrix file, exactly as format_matrix writes the matrix it
// reads as: upright speeds first, then group by group, set by set. Needs a
// sweep that check_sweep passed.
std::string sweep_matrix_text(const Sweep& sweep);

// Reads that text into `matrix` (which starts all zero) as the matrix file
// it is; a failure names the sweep as the file.
void read_sweep_matrix(const std::string& text, CaseMatrix& matrix, const RecordTemplate& condition_record);

// The sweep text from which a matrix file is large (a megabyte or more):
// its matrix is asked for huge pages, as a large file's is.
bool is_large_matrix_text(const std::string& text);

// The options as the run set record names the matrix, in a fixed order:
// "sweep --heel=0,10 --speed=0:12:2".
std::string sweep_description(const Sweep& sweep);

}  // namespace casegen
