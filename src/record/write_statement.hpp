// A write statement: a record template and a list of items rendered into
// fixed-column records. The walk restarts the template (and the record) when
// items remain at its end, stops at the next data descriptor when the items
// run out, and ends every record after its last written column.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "record/fixed_field_memo.hpp"
#include "record/record_template.hpp"

namespace casegen {

struct Item {
    enum class Kind : std::uint8_t { integer, real, text };

    Item(std::int32_t v) : kind(Kind::integer), integer(v) {}  // NOLINT: items read like values
    Item(float v) : kind(Kind::real), real(v) {}                // NOLINT
    Item(std::string_view v) : kind(Kind::text), text(v) {}     // NOLINT
    Item(const char* v) : kind(Kind::text), text(v) {}          // NOLINT
    Item(bool) = delete;    // logicals reach files as 0 or 1, converted explicitly
    Item(double) = delete;  // every real the program writes is single precision

    Kind kind;
    std::int32_t integer = 0;
    float real = 0.0f;
    std::string_view text;
};

// Appends the records of one write statement to `out`, each followed by a
// newline. F fields come from `memo` when one is given.
void render_records(std::string& out, const RecordTemplate& tmpl, std::span<const Item> items,
                    FixedFieldMemo* memo = nullptr);

inline void render_records(std::string& out, const RecordTemplate& tmpl, std::initializer_list<Item> items,
                           FixedFieldMemo* memo = nullptr) {
    render_records(out, tmpl, std::span<const Item>(items.begin(), items.size()), memo);
}

// The field that item `index` (counted from 0, within the template's first
// pass) of a write statement gets: the very characters the record holds there.
std::string render_item(const RecordTemplate& tmpl, int index, const Item& item);

// The field of a numeric item `index` (as render_item counts) of a
// template, looked up once for items written one at a time.
struct NumberField {
    Descriptor descriptor;
    std::int32_t scale = 0;  // the kP factor in force there
    // An F field shows every value of smaller magnitude (0: none known):
    // 10^(w - d - 3) leaves a column for the sign and one for a carry.
    float always_fits = 0.0f;
};
NumberField number_field(const RecordTemplate& tmpl, int index);

// Renders the item into `out`, which has room for max_field_width
// characters, as the record holds it in that field; returns the width. An F
// field comes from `memo` when one is given.
std::int32_t render_number(char* out, const NumberField& field, const Item& item, FixedFieldMemo* memo = nullptr);

// Whether the field shows the item rather than asterisks.
bool number_fits(const NumberField& field, const Item& item);

// Writes into a text field of `length` characters: blank-fills it, then
// renders exactly one record into it from column 1 (no newline).
void write_field(char* field, std::int32_t length, const RecordTemplate& tmpl,
                 std::initializer_list<Item> items);

}  // namespace casegen
