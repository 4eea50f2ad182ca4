// Values out of line in a run plan: the conditions whose speed, yaw, dkeel
// or drudr do not fit with the values around them, as a mistyped matrix
// cell gives them (-123456 for -12.3456, one yaw left at 0 in a set at 2).
// A value is out of line when
//   - its run has three or more conditions and all the others share one
//     value for the quantity that this one lacks (not for the speed, which
//     a run sweeps), or
//   - it lies far outside the bulk of the plan's values for the quantity:
//     beyond the range of all but the lowest and highest twentieth of them
//     (at least the lowest and the highest once there are ten values) by
//     more than three times that range's width (at least one knot or
//     degree).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plan/run_plan.hpp"

namespace casegen {

enum class Quantity : std::uint8_t { speed, yaw, dkeel, drudr };
inline constexpr std::size_t quantity_count = 4;

// "speed", "yaw", "dkeel", "drudr".
const char* quantity_name(Quantity q);
// The condition's value: the speed in knots, the angles in degrees.
float quantity_value(const PlannedCondition& condition, Quantity q);

struct OutOfLine {
    std::size_t run = 0;
    std::size_t condition = 0;
    Quantity quantity = Quantity::speed;
    // What it is out of line with: "the run's other 4 conditions have 2".
    std::string reason;
};

struct BulkRange {
    float low = 0.0f;
    float high = 0.0f;
};

struct OutOfLineValues {
    std::vector<OutOfLine> values;  // in plan order
    // Per run and condition, one bit per quantity (1 << quantity).
    std::vector<std::vector<std::uint8_t>> flags;
    // Per quantity, the range of the values that are not out of line; both
    // 0 when there are none.
    BulkRange in_line[quantity_count];

    bool is_out(std::size_t run, std::size_t condition, Quantity q) const {
        return (flags[run][condition] >> static_cast<unsigned>(q)) & 1u;
    }
};

OutOfLineValues find_out_of_line(const RunPlan& plan);

// The values at two ranks (from 0; low_rank <= high_rank < size) of
// `values` put in ascending order, without putting them in order: what
// std::nth_element leaves at those places (a -0 may stand for a 0).
std::pair<float, float> values_at_ranks(std::span<const float> values, std::size_t low_rank, std::size_t high_rank);

// The shortest decimal text that reads back as `value` ("2", "-12.3456",
// "3.4e+38"); a negative zero is "0".
std::string value_text(float value);

}  // namespace casegen
