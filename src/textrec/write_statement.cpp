#include "textrec/write_statement.hpp"

#include <cstring>
#include <stdexcept>

#include "textrec/edit_output.hpp"

namespace casegen {

namespace {

[[noreturn]] void mismatch() {
    throw std::logic_error("record template descriptor does not match its item");
}

// Renders one data item at column `pos` (0-based) of the record that starts
// at out[start]; returns the column after the field.
std::size_t emit(std::string& out, std::size_t start, std::size_t pos, const Descriptor& d,
                 std::int32_t scale, const Item& item) {
    std::size_t width = d.kind == EditKind::text && d.width == 0
                            ? item.text.size()
                            : static_cast<std::size_t>(d.width);
    if (out.size() < start + pos + width) out.resize(start + pos + width, ' ');
    char* field = out.data() + start + pos;
    switch (d.kind) {
    case EditKind::integer:
        if (item.kind != Item::Kind::integer) mismatch();
        edit_integer(field, d.width, d.digits, item.integer);
        break;
    case EditKind::fixed:
        if (item.kind != Item::Kind::real) mismatch();
        edit_fixed(field, d.width, d.digits, item.real);
        break;
    case EditKind::exponent:
        if (item.kind != Item::Kind::real) mismatch();
        edit_exponent(field, d.width, d.digits, d.exp_digits, scale, item.real);
        break;
    case EditKind::text: {
        if (item.kind != Item::Kind::text) mismatch();
        // A shorter text is right-aligned: the columns before it stay blank.
        std::size_t n = item.text.size() < width ? item.text.size() : width;
        std::memset(field, ' ', width - n);
        std::memcpy(field + (width - n), item.text.data(), n);
        break;
    }
    case EditKind::skip:
    case EditKind::scale:
        mismatch();
    }
    return pos + width;
}

}  // namespace

void render_records(std::string& out, const RecordTemplate& tmpl, std::span<const Item> items) {
    std::size_t start = out.size();
    std::size_t pos = 0;   // current column, 0-based
    std::size_t end = 0;   // column after the last data field of the record
    std::int32_t scale = 0;
    int next = 0;
    for (const Item& item : items) {
        while (true) {
            if (next == tmpl.size()) {
                // Template exhausted with items left: a new record begins.
                out.resize(start + end);
                out.push_back('\n');
                start = out.size();
                pos = end = 0;
                next = 0;
            }
            const Descriptor& d = tmpl[next++];
            if (d.kind == EditKind::skip) {
                pos += static_cast<std::size_t>(d.width);
            } else if (d.kind == EditKind::scale) {
                scale = d.width;
            } else {
                std::size_t after = emit(out, start, pos, d, scale, item);
                // An empty text writes no column, so the record does not
                // grow by the blanks an Aw field would skip before it.
                if (item.kind != Item::Kind::text || !item.text.empty()) end = after;
                pos = after;
                break;
            }
        }
    }
    out.resize(start + end);
    out.push_back('\n');
}

std::string render_item(const RecordTemplate& tmpl, int index, const Item& item) {
    std::int32_t scale = 0;
    int data = 0;
    for (int k = 0; k < tmpl.size(); ++k) {
        const Descriptor& d = tmpl[k];
        if (d.kind == EditKind::scale) scale = d.width;
        if (!d.takes_item() || data++ < index) continue;
        std::string field;
        emit(field, 0, 0, d, scale, item);
        return field;
    }
    throw std::logic_error("record template has no descriptor for the item");
}

void write_field(char* field, std::int32_t length, const RecordTemplate& tmpl,
                 std::initializer_list<Item> items) {
    std::string record;
    render_records(record, tmpl, std::span<const Item>(items.begin(), items.size()));
    record.pop_back();
    if (record.size() > static_cast<std::size_t>(length) || record.find('\n') != std::string::npos)
        throw std::logic_error("write runs past the end of its text field");
    std::memset(field, ' ', static_cast<std::size_t>(length));
    std::memcpy(field, record.data(), record.size());
}

}  // namespace casegen
