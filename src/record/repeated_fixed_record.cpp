/*
 * Lays a template's F fields out once as columns of a single buffer, then rewrites changed fields
 * in place, so record() and field() both read that buffer.
 */
#include "record/repeated_fixed_record.hpp"

#include <bit>
#include <string>

#include "base/failure.hpp"
#include "record/fixed_field_memo.hpp"

namespace casegen {

template <std::size_t N>
RepeatedFixedRecord<N>::RepeatedFixedRecord(const RecordTemplate& tmpl, FixedFieldMemo* memo) : memo_(memo) {
    if (tmpl.size() != static_cast<int>(N))
        throw InternalError("repeated record: the template has " + std::to_string(tmpl.size()) +
                            " descriptors, not " + std::to_string(N));
    std::size_t column = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const Descriptor& d = tmpl[static_cast<int>(k)];
        if (d.kind != EditKind::fixed)
            throw InternalError("repeated record: descriptor " + std::to_string(k + 1) + " is not an F field");
        widths_[k] = d.width;
        decimals_[k] = d.digits;
        columns_[k] = column;
        column += static_cast<std::size_t>(d.width);
    }
    // The extra character holds the newline: seven fields of width 10 give 71 characters, newline
    // at index 70.
    record_.assign(column + 1, ' ');
    record_.back() = '\n';
}

template <std::size_t N>
std::string_view RepeatedFixedRecord<N>::record(const std::array<float, N>& values) {
    made_again_ = 0;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[k]);
        // Until made_ is set, bits_ is all zero, which would match 0.0f and leave its field blank.
        // Comparing bits also tells -0.0 from 0.0.
        if (made_ && bits == bits_[k]) continue;
        made_again_ |= std::uint32_t{1} << k;
        edit_fixed(record_.data() + columns_[k], widths_[k], decimals_[k], values[k], memo_);
        bits_[k] = bits;
    }
    made_ = true;
    return record_;
}

// The member bodies are defined here, not in the header, so another N needs its own line.
template class RepeatedFixedRecord<7>;

}  // namespace casegen
