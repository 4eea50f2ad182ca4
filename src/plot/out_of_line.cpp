#include "plot/out_of_line.hpp"

#include <algorithm>
#include <charconv>

namespace casegen {

namespace {

constexpr Quantity all_quantities[] = {Quantity::speed, Quantity::yaw, Quantity::dkeel, Quantity::drudr};

// Rule one: the odd one out of a run whose other conditions agree. Returns
// the index of that condition, or none.
constexpr std::size_t none = static_cast<std::size_t>(-1);

std::size_t odd_one_out(std::span<const PlannedCondition> conditions, Quantity q, float& shared) {
    const std::size_t n = conditions.size();
    if (n < 3) return none;
    auto value = [&](std::size_t k) { return quantity_value(conditions[k], q); };
    // With n >= 3 the shared value is that of condition 0 or, when
    // condition 0 is the odd one, of condition 1.
    for (const std::size_t candidate : {std::size_t{0}, std::size_t{1}}) {
        const float common = value(candidate);
        std::size_t odd = none;
        std::size_t differing = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (value(k) != common) {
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

    for (std::size_t r = 0; r < plan.runs.size(); ++r) {
        const PlannedRun& run = plan.runs[r];
        for (const Quantity q : all_quantities) {
            if (q == Quantity::speed) continue;
            float shared = 0.0f;
            const std::size_t odd = odd_one_out(plan.conditions(run), q, shared);
            if (odd == none) continue;
            mark(r, odd, q,
                 "the run's other " + std::to_string(run.condition_count - 1) + " conditions have " +
                     value_text(shared));
        }
    }

    for (const Quantity q : all_quantities) {
        std::vector<float> sorted;
        sorted.reserve(plan.condition_list.size());
        for (const PlannedCondition& c : plan.condition_list) sorted.push_back(quantity_value(c, q));
        if (sorted.empty()) continue;
        // A twentieth off each end; at least the extreme values once there
        // are ten, so that one wild value does not make the bulk itself.
        // Only the two values at the trimmed ends are needed, not the order
        // of the rest.
        const std::size_t trim = sorted.size() < 10 ? 0 : std::max<std::size_t>(1, sorted.size() / 20);
        const auto low_at = sorted.begin() + static_cast<std::ptrdiff_t>(trim);
        const auto high_at = sorted.end() - 1 - static_cast<std::ptrdiff_t>(trim);
        std::nth_element(sorted.begin(), low_at, sorted.end());
        // What follows low_at is not below it: the high end is found there,
        // leaving low_at in place.
        if (high_at > low_at) std::nth_element(low_at + 1, high_at, sorted.end());
        const double low = *low_at;
        const double high = *high_at;
        const double width = std::max(high - low, 1.0);
        const double below = low - 3.0 * width;
        const double above = high + 3.0 * width;
        const std::string reason = "far outside the plan's bulk of " + value_text(*low_at) + " to " +
                                   value_text(*high_at);
        for (std::size_t r = 0; r < plan.runs.size(); ++r) {
            const std::span<const PlannedCondition> conditions = plan.conditions(plan.runs[r]);
            for (std::size_t c = 0; c < conditions.size(); ++c) {
                const double v = quantity_value(conditions[c], q);
                if (v < below || v > above) mark(r, c, q, reason);
            }
        }
    }

    for (const Quantity q : all_quantities) {
        bool any = false;
        BulkRange& range = out.in_line[static_cast<std::size_t>(q)];
        for (std::size_t r = 0; r < plan.runs.size(); ++r) {
            const std::span<const PlannedCondition> conditions = plan.conditions(plan.runs[r]);
            for (std::size_t c = 0; c < conditions.size(); ++c) {
                if (out.is_out(r, c, q)) continue;
                const float v = quantity_value(conditions[c], q);
                range.low = any ? std::min(range.low, v) : v;
                range.high = any ? std::max(range.high, v) : v;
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
