// One condition of the run set record as a JSON object on one line: its
// name, the name it continues from, its knots as the matrix gave them (the
// shortest text that reads back to the same float), and its speed, heel,
// yaw, dkeel and drudr as the fields of its DATASET record in the case input
// file hold them, rendered by the same template.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plan/run_plan.hpp"
#include "record/write_statement.hpp"

namespace casegen {

class ConditionJson {
public:
    ConditionJson();
    ~ConditionJson();

    ConditionJson(const ConditionJson&) = delete;
    ConditionJson& operator=(const ConditionJson&) = delete;

    // The record's line of the condition: its object, indented, and a comma
    // after it when `comma`. Valid until the next call.
    std::string_view line(const PlannedCondition& c, bool follow_up, bool comma);

private:
    // The knots' JSON text, kept for the few values a matrix repeats over and
    // over (one per speed tag); a slot holds the last value that fell into
    // it, and the speed's JSON number made beside it.
    struct KnotsSlot {
        std::uint32_t bits = 0;
        bool used = false;
        std::string json;
        // The speed's JSON number, made from the speed of these bits.
        std::uint32_t speed_bits = 0;
        std::uint32_t speed_size = 0;  // 0: none yet
        char speed_text[16] = {};
    };
    static constexpr int knots_slot_bits = 10;

    KnotsSlot& knots_slot(float knots);

    // The usual condition's line, built in one buffer; false for anything
    // else (a name that JSON escapes, a field of asterisks, a template other
    // than the usual).
    bool usual_line(const PlannedCondition& c, bool follow_up, bool comma);
    void append_any(std::string& line, const PlannedCondition& c, bool follow_up);

    // The end of the line from the heel's key on, the same for all of a
    // run's conditions: kept whole with the bits of the four values it was
    // made from.
    struct Tail {
        std::array<std::uint32_t, 4> bits{};
        std::uint32_t size = 0;  // 0: none yet
        char text[160] = {};
    };
    Tail tail_;

    std::array<NumberField, 5> fields_;  // speed, heel, yaw, dkeel, drudr
    bool usual_fields_ = false;          // each an F field of 16 columns or fewer, with decimals
    std::unique_ptr<std::array<KnotsSlot, std::size_t{1} << knots_slot_bits>> knots_;

    class Buffer;
    std::unique_ptr<Buffer> usual_;  // the last usual line
    std::string any_;                // the last line of any other condition
};

}  // namespace casegen
