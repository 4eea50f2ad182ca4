#include "plot/out_of_line.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace casegen {

namespace {

constexpr Quantity all_quantities[] = {Quantity::speed, Quantity::yaw, Quantity::dkeel, Quantity::drudr};

// Rule one: the odd one out of a run whose other conditions agree. Returns
// the index of that condition, or none.
constexpr std::size_t none = static_cast<std::size_t>(-1);

std::size_t odd_one_out(std::span<const float> values, float& shared) {
    const std::size_t n = values.size();
    if (n < 3) return none;
    // With n >= 3 the shared value is that of value 0 or, when value 0 is
    // the odd one, of value 1.
    for (const std::size_t candidate : {std::size_t{0}, std::size_t{1}}) {
        const float common = values[candidate];
        std::size_t odd = none;
        std::size_t differing = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (values[k] != common) {
                odd = k;
                ++differing;
            }
        }
        if (differing == 1) {
            shared = common;
            return odd;
        }
    }
    return none;
}

}  // namespace

const char* quantity_name(Quantity q) {
    switch (q) {
    case Quantity::speed: return "speed";
    case Quantity::yaw: return "yaw";
    case Quantity::dkeel: return "dkeel";
    case Quantity::drudr: return "drudr";
    }
    return "";
}

float quantity_value(const PlannedCondition& condition, Quantity q) {
    switch (q) {
    case Quantity::speed: return condition.knots;
    case Quantity::yaw: return condition.yaw;
    case Quantity::dkeel: return condition.dkeel;
    case Quantity::drudr: return condition.drudr;
    }
    return 0.0f;
}

std::string value_text(float value) {
    if (value == 0.0f) return "0";
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

namespace {

// A float's bits as an unsigned number in the floats' order: the sign bit
// set for the positives, every bit flipped for the negatives. -0 comes just
// before 0, which it equals.
std::uint32_t order_key(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits >> 31) != 0 ? ~bits : bits | 0x80000000U;
}

float value_of_key(std::uint32_t key) {
    return std::bit_cast<float>((key >> 31) != 0 ? key & 0x7fffffffU : ~key);
}

}  // namespace

std::pair<float, float> values_at_ranks(std::span<const float> values, std::size_t low_rank,
                                        std::size_t high_rank) {
    // Radix selection: each rank's key is found a few bits at a time, from
    // the top, by counting the keys that share the bits found so far; one
    // pass over the values counts for both ranks. Only counts are held,
    // never a copy of the values.
    // Wide digits for many values (fewer passes), narrow ones for a few
    // (fewer counts to clear and walk).
    const int digit_bits = values.size() < (std::size_t{1} << 16) ? 8 : 11;
    const std::size_t digits = std::size_t{1} << digit_bits;
    std::array<std::size_t, 2> rank{low_rank, high_rank};
    std::array<std::uint32_t, 2> prefix{};  // each key's bits found so far
    std::vector<std::uint32_t> counts(2 * digits);
    for (int shift = 32 - digit_bits; shift > -digit_bits; shift -= digit_bits) {
        const int low = shift > 0 ? shift : 0;
        const int bits = shift > 0 ? digit_bits : digit_bits + shift;
        const std::uint32_t digit_mask = (std::uint32_t{1} << bits) - 1;
        std::fill(counts.begin(), counts.end(), 0U);
        std::uint32_t* const low_counts = counts.data();
        std::uint32_t* const high_counts = counts.data() + digits;
        for (const float v : values) {
            const std::uint32_t key = order_key(v);
            // The bits above the digit; all of them shift out for the first.
            const std::uint64_t above = static_cast<std::uint64_t>(key) >> (low + bits);
            const std::uint32_t digit = key >> low & digit_mask;
            if (above == prefix[0]) ++low_counts[digit];
            if (above == prefix[1]) ++high_counts[digit];
        }
        for (std::size_t r = 0; r < 2; ++r) {
            const std::uint32_t* const count = counts.data() + r * digits;
            std::uint32_t digit = 0;
            while (rank[r] >= count[digit]) rank[r] -= count[digit++];
            prefix[r] = prefix[r] << bits | digit;
        }
    }
    return {value_of_key(prefix[0]), value_of_key(prefix[1])};
}

OutOfLineValues find_out_of_line(const RunPlan& plan) {
    OutOfLineValues out;
    out.flags.resize(plan.runs.size());
    for (std::size_t r = 0; r < plan.runs.size(); ++r) out.flags[r].assign(plan.runs[r].condition_count, 0);
    // Reasons per (run, condition, quantity), gathered before they are
    // put in plan order.
    std::vector<OutOfLine> found;
    auto mark = [&](std::size_t r, std::size_t c, Quantity q, std::string reason) {
        std::uint8_t& bits = out.flags[r][c];
        const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(q));
        if (bits & bit) return;
        bits |= bit;
        found.push_back({r, c, q, std::move(reason)});
    };

    // One quantity at a time, from a column of its values in plan order:
    // every rule reads packed floats, not the plan's conditions. A run's
    // values are the column's slice where its conditions stand in the plan.
    // The one column is reused: fresh memory costs a page fault a page.
    std::vector<float> column(plan.condition_list.size());
    for (const Quantity q : all_quantities) {
        for (std::size_t k = 0; k < column.size(); ++k) column[k] = quantity_value(plan.condition_list[k], q);
        if (column.empty()) continue;
        auto run_values = [&](const PlannedRun& run) {
            return std::span<const float>(column).subspan(run.first_condition, run.condition_count);
        };

        // Not for the speed, which a run sweeps.
        if (q != Quantity::speed) {
            for (std::size_t r = 0; r < plan.runs.size(); ++r) {
                const PlannedRun& run = plan.runs[r];
                float shared = 0.0f;
                const std::size_t odd = odd_one_out(run_values(run), shared);
                if (odd == none) continue;
                mark(r, odd, q,
                     "the run's other " + std::to_string(run.condition_count - 1) + " conditions have " +
                         value_text(shared));
            }
        }

        // A twentieth off each end; at least the extreme values once there
        // are ten, so that one wild value does not make the bulk itself.
        const std::size_t trim = column.size() < 10 ? 0 : std::max<std::size_t>(1, column.size() / 20);
        const auto [low_end, high_end] = values_at_ranks(column, trim, column.size() - 1 - trim);
        const double low = low_end;
        const double high = high_end;
        const double width = std::max(high - low, 1.0);
        const double below = low - 3.0 * width;
        const double above = high + 3.0 * width;
        const std::string reason = "far outside the plan's bulk of " + value_text(low_end) + " to " +
                                   value_text(high_end);
        bool any = false;
        BulkRange& range = out.in_line[static_cast<std::size_t>(q)];
        for (std::size_t r = 0; r < plan.runs.size(); ++r) {
            const std::span<const float> values = run_values(plan.runs[r]);
            for (std::size_t c = 0; c < values.size(); ++c) {
                const double v = values[c];
                if (v < below || v > above) mark(r, c, q, reason);
                if (out.is_out(r, c, q)) continue;
                range.low = any ? std::min(range.low, values[c]) : values[c];
                range.high = any ? std::max(range.high, values[c]) : values[c];
                any = true;
            }
        }
    }

    std::stable_sort(found.begin(), found.end(), [](const OutOfLine& a, const OutOfLine& b) {
        if (a.run != b.run) return a.run < b.run;
        if (a.condition != b.condition) return a.condition < b.condition;
        return a.quantity < b.quantity;
    });
    out.values = std::move(found);
    return out;
}

}  // namespace casegen
