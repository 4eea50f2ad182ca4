#include "record/write_statement.hpp"

#include <cstring>
#include <string>

#include "record/edit_output.hpp"
#include "record/fixed_field_memo.hpp"
#include "base/failure.hpp"

namespace casegen {

namespace {

const char* letter_of(EditKind kind) {
    switch (kind) {
    case EditKind::integer: return "I";
    case EditKind::fixed: return "F";
    case EditKind::exponent: return "E";
    case EditKind::text: return "A";
    case EditKind::skip: return "X";
    case EditKind::scale: return "P";
    }
    return "?";
}

const char* kind_of(const Item& item) {
    switch (item.kind) {
    case Item::Kind::integer: return "an integer";
    case Item::Kind::real: return "a real";
    case Item::Kind::text: return "a text";
    }
    return "an unknown item";
}

// The templates are the program's own, so a descriptor that does not suit
// its item is a fault in casegen.
[[noreturn]] void mismatch(int index, const Descriptor& d, const Item& item) {
    throw InternalError("record template: descriptor " + std::to_string(index + 1) + " is " +
                        letter_of(d.kind) + " but its item is " + kind_of(item));
}

// The kind of item a data descriptor takes.
Item::Kind item_kind_for(EditKind kind) {
    switch (kind) {
    case EditKind::integer: return Item::Kind::integer;
    case EditKind::fixed:
    case EditKind::exponent: return Item::Kind::real;
    default: return Item::Kind::text;
    }
}

// The columns item takes in a field of descriptor d.
std::size_t field_width(const Descriptor& d, const Item& item) {
    return d.kind == EditKind::text && d.width == 0 ? item.text.size() : static_cast<std::size_t>(d.width);
}

// Renders one data item into its field, `width` columns at `field`;
// `index` is the descriptor's place in the template.
void edit(char* field, std::size_t width, int index, const Descriptor& d, std::int32_t scale, const Item& item,
          FixedFieldMemo* memo) {
    if (!d.takes_item() || item.kind != item_kind_for(d.kind)) mismatch(index, d, item);
    switch (d.kind) {
    case EditKind::integer:
        edit_integer(field, d.width, d.digits, item.integer);
        break;
    case EditKind::fixed:
        edit_fixed(field, d.width, d.digits, item.real, memo);
        break;
    case EditKind::exponent:
        edit_exponent(field, d.width, d.digits, d.exp_digits, scale, item.real);
        break;
    case EditKind::text: {
        // A shorter text is right-aligned: the columns before it stay blank.
        std::size_t n = item.text.size() < width ? item.text.size() : width;
        std::memset(field, ' ', width - n);
        std::memcpy(field + (width - n), item.text.data(), n);
        break;
    }
    case EditKind::skip:
    case EditKind::scale:
        break;
    }
}

}  // namespace

void render_records(std::string& out, const RecordTemplate& tmpl, std::span<const Item> items,
                    FixedFieldMemo* memo) {
    std::size_t next_item = 0;
    std::int32_t scale = 0;  // a kP factor holds on into the following records
    while (true) {
        // The columns this record takes, so that it is made room for once.
        std::size_t columns = 0;
        std::size_t last_item = next_item;
        for (int k = 0; k < tmpl.size() && last_item < items.size(); ++k) {
            const Descriptor& d = tmpl[k];
            if (d.kind == EditKind::skip) {
                columns += static_cast<std::size_t>(d.width);
            } else if (d.takes_item()) {
                columns += field_width(d, items[last_item++]);
            }
        }
        const std::size_t start = out.size();
        out.resize(start + columns, ' ');

        std::size_t pos = 0;  // current column, 0-based
        std::size_t end = 0;  // column after the last data field of the record
        int k = 0;
        for (; next_item < last_item; ++k) {
            const Descriptor& d = tmpl[k];
            if (d.kind == EditKind::skip) {
                pos += static_cast<std::size_t>(d.width);
            } else if (d.kind == EditKind::scale) {
                scale = d.width;
            } else {
                const Item& item = items[next_item++];
                const std::size_t width = field_width(d, item);
                edit(out.data() + start + pos, width, k, d, scale, item, memo);
                pos += width;
                // An empty text writes no column, so the record does not
                // grow by the blanks an Aw field would skip before it.
                if (item.kind != Item::Kind::text || !item.text.empty()) end = pos;
            }
        }
        out.resize(start + end);
        out.push_back('\n');
        if (next_item == items.size()) return;
        // Items remain at the template's end: a new record begins, after
        // the scale factors that close this one.
        for (; k < tmpl.size(); ++k)
            if (tmpl[k].kind == EditKind::scale) scale = tmpl[k].width;
    }
}

namespace {

// The descriptor that item `index` of the template's first pass goes to, and
// the scale factor in force there.
int descriptor_of_item(const RecordTemplate& tmpl, int index, std::int32_t& scale) {
    scale = 0;
    int data = 0;
    for (int k = 0; k < tmpl.size(); ++k) {
        const Descriptor& d = tmpl[k];
        if (d.kind == EditKind::scale) scale = d.width;
        if (d.takes_item() && data++ == index) return k;
    }
    throw InternalError("record template: no data descriptor for item " + std::to_string(index + 1));
}

}  // namespace

std::string render_item(const RecordTemplate& tmpl, int index, const Item& item) {
    std::int32_t scale = 0;
    const int k = descriptor_of_item(tmpl, index, scale);
    std::string field(field_width(tmpl[k], item), ' ');
    edit(field.data(), field.size(), k, tmpl[k], scale, item, nullptr);
    return field;
}

NumberField number_field(const RecordTemplate& tmpl, int index) {
    std::int32_t scale = 0;
    const int k = descriptor_of_item(tmpl, index, scale);
    const Descriptor& d = tmpl[k];
    if (d.kind == EditKind::text)
        throw InternalError("record template: descriptor " + std::to_string(k + 1) + " is A, not a number's");
    NumberField field{d, scale};
    const std::int32_t whole_digits = d.width - d.digits - 3;
    if (d.kind == EditKind::fixed && whole_digits >= 0 && whole_digits <= 10) {
        field.always_fits = 1.0f;  // powers of ten to 10^10 are exact floats
        for (std::int32_t n = 0; n < whole_digits; ++n) field.always_fits *= 10.0f;
    }
    return field;
}

std::int32_t render_number(char* out, const NumberField& field, const Item& item, FixedFieldMemo* memo) {
    const Descriptor& d = field.descriptor;
    switch (d.kind) {
    case EditKind::integer:
        if (item.kind != Item::Kind::integer) break;
        edit_integer(out, d.width, d.digits, item.integer);
        return d.width;
    case EditKind::fixed:
        if (item.kind != Item::Kind::real) break;
        edit_fixed(out, d.width, d.digits, item.real, memo);
        return d.width;
    default:
        if (item.kind != Item::Kind::real) break;
        edit_exponent(out, d.width, d.digits, d.exp_digits, field.scale, item.real);
        return d.width;
    }
    throw InternalError(std::string("record template: a ") + letter_of(d.kind) + " field given " + kind_of(item));
}

bool number_fits(const NumberField& field, const Item& item) {
    if (item.kind == Item::Kind::real && item.real < field.always_fits && -item.real < field.always_fits)
        return true;
    // A numeric field holds an asterisk only when it is all asterisks.
    char out[max_field_width];
    render_number(out, field, item);
    return out[0] != '*';
}

void write_field(char* field, std::int32_t length, const RecordTemplate& tmpl,
                 std::initializer_list<Item> items) {
    std::string record;
    render_records(record, tmpl, std::span<const Item>(items.begin(), items.size()));
    record.pop_back();
    // The driver's fields are as wide as their templates' records.
    if (record.find('\n') != std::string::npos)
        throw InternalError("write into a text field of " + std::to_string(length) +
                            " characters needs more than one record");
    if (record.size() > static_cast<std::size_t>(length))
        throw InternalError("write into a text field of " + std::to_string(length) +
                            " characters runs to column " + std::to_string(record.size()));
    std::memset(field, ' ', static_cast<std::size_t>(length));
    std::memcpy(field, record.data(), record.size());
}

}  // namespace casegen
