// A record of F fields alone, such as a condition's "(7f10.5)", written
// over and over with few of its values changed: a run's conditions mostly
// differ in their speed alone. The record last made is kept with the values
// it was made from, and only the fields whose values differ, bit for bit,
// are made again, since an F field's characters follow from its value,
// width and decimals alone. The bytes are those a write statement of the
// same template makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/fixed_field_memo.hpp"
#include "record/record_template.hpp"

namespace casegen {

template <std::size_t N>
class RepeatedFixedRecord {
public:
    // Throws InternalError unless the template is N F fields and nothing
    // else. Fields come from `memo` when one is given.
    explicit RepeatedFixedRecord(const RecordTemplate& tmpl, FixedFieldMemo* memo = nullptr);

    // The record of these values, its newline included; valid until the next call.
    std::string_view record(const std::array<float, N>& values);

    // Which fields the last call made again: bit k for field k.
    std::uint32_t made_again() const { return made_again_; }

    // Field k (from 0) of the record last made.
    std::string_view field(std::size_t k) const {
        return std::string_view(record_).substr(columns_[k], static_cast<std::size_t>(widths_[k]));
    }

private:
    std::array<std::int32_t, N> widths_{};
    std::array<std::int32_t, N> decimals_{};
    std::array<std::size_t, N> columns_{};  // where each field begins
    std::array<std::uint32_t, N> bits_{};
    bool made_ = false;
    std::uint32_t made_again_ = 0;
    std::string record_;
    FixedFieldMemo* memo_;
};

// The condition record is the one the writers repeat, in the case input
// files and in the run set record.
extern template class RepeatedFixedRecord<7>;

}  // namespace casegen
