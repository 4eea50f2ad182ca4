#include "runset/condition_json.hpp"

#include <bit>
#include <cstring>

#include "base/short_copy.hpp"
#include "outdat/record_templates.hpp"
#include "plan/decimal_number.hpp"
#include "record/fixed_field_memo.hpp"
#include "runset/json_text.hpp"

namespace casegen {

namespace {

constexpr std::array<std::string_view, 5> field_keys{", \"speed\": ", ", \"heel\": ", ", \"yaw\": ",
                                                      ", \"dkeel\": ", ", \"drudr\": "};

std::array<float, 5> field_values(const PlannedCondition& c) { return {c.speed, c.heel, c.yaw, c.dkeel, c.drudr}; }

// The name and the name it continues from: a follow-up's name holds both.
std::pair<std::string_view, std::string_view> names_of(const PlannedCondition& c, bool follow_up) {
    std::string_view name = c.name;
    std::string_view continues;
    if (!follow_up) return {name, continues};
    if (const std::size_t blank = name.find(' '); blank != std::string_view::npos) {
        continues = name.substr(blank + 1);
        name = name.substr(0, blank);
    }
    return {name, continues};
}

// Printable ASCII other than the quote and the backslash: a JSON string as it stands.
constexpr std::array<bool, 256> plain_bytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7e; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

bool is_plain(std::string_view text) {
    for (const char c : text)
        if (!plain_bytes[static_cast<unsigned char>(c)]) return false;
    return true;
}

// The keys before the fields, each padded to 16 bytes so that it goes in
// with one fixed-size copy.
struct PaddedKey {
    char text[16];
    std::size_t size;
};
constexpr PaddedKey padded_keys[5] = {{", \"speed\": ", 11}, {", \"heel\": ", 10}, {", \"yaw\": ", 9},
                                      {", \"dkeel\": ", 11}, {", \"drudr\": ", 11}};
static_assert([] {
    for (std::size_t k = 0; k < field_keys.size(); ++k)
        if (std::string_view(padded_keys[k].text, padded_keys[k].size) != field_keys[k]) return false;
    return true;
}());

}  // namespace

class ConditionJson::Buffer {
public:
    void clear() { p_ = data_; }

    void put(std::string_view text) {
        copy_bytes(p_, text.data(), text.size());
        p_ += text.size();
    }
    void put(char c) { *p_++ = c; }
    // Sixteen bytes copied, `size` of them kept: the buffer has room past its
    // contents for the rest.
    void put16(const char* text, std::size_t size) {
        std::memcpy(p_, text, 16);
        p_ += size;
    }
    void put_key(std::size_t k) { put16(padded_keys[k].text, padded_keys[k].size); }
    // All of a block copied in one fixed-size copy, `size` of it kept.
    template <std::size_t N>
    void put_block(const char (&text)[N], std::size_t size) {
        std::memcpy(p_, text, N);
        p_ += size;
    }

    // An F field with decimals as a JSON number: its blanks dropped and the
    // 0 of ".5" or "-.5" put back; false for a field of asterisks.
    bool put_fixed(const NumberField& field, float value) {
        const std::int32_t width = field.descriptor.width;
        const char* const text = remembered_fixed_field(width, field.descriptor.digits, value);
        std::int32_t k = 0;
        while (k < width && text[k] == ' ') ++k;
        if (k == width || text[k] == '*') return false;
        if (text[k] == '-') put(text[k++]);
        if (text[k] == '.') put('0');
        put16(text + k, static_cast<std::size_t>(width - k));
        return true;
    }

    std::string_view text() const { return {data_, static_cast<std::size_t>(p_ - data_)}; }
    const char* end() const { return p_; }

    // Room for the longest usual line: its indent, names of up to 128
    // bytes, knots of up to 40, five fields of up to 16, the keys and a comma.
    static constexpr std::size_t longest_name = 128;
    static constexpr std::size_t longest_knots = 40;
    // The most that comes before the tail: the indent and the name's key
    // (16), the names, the continued name's quotes and the knots' key (29),
    // the knots, the speed's key (11) and its number (17).
    static constexpr std::size_t before_tail = 16 + longest_name + 29 + longest_knots + 11 + 17;

private:
    // A kept tail goes in as a whole block.
    char data_[512 + 16];
    static_assert(before_tail + sizeof(Tail::text) <= sizeof data_);
    char* p_ = data_;
};

namespace {

constexpr std::string_view indent = "      ";

}  // namespace

ConditionJson::ConditionJson()
    : knots_(std::make_unique<std::array<KnotsSlot, std::size_t{1} << knots_slot_bits>>()),
      usual_(std::make_unique<Buffer>()) {
    usual_fields_ = true;
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        fields_[k] = number_field(records::condition, static_cast<int>(k));
        const Descriptor& d = fields_[k].descriptor;
        usual_fields_ = usual_fields_ && d.kind == EditKind::fixed && d.width <= widest_remembered_field && d.digits >= 1;
    }
}

ConditionJson::KnotsSlot& ConditionJson::knots_slot(float knots) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(knots);
    // Fibonacci hashing: the top bits of the product depend on all of the
    // value's, so 0.1, 0.2 and 0.4 (one mantissa) take different slots.
    KnotsSlot& slot = (*knots_)[(bits * 2654435769U) >> (32 - knots_slot_bits)];
    if (!slot.used || slot.bits != bits) {
        slot.json.clear();
        json::append_field_number(slot.json, shortest_decimal(knots));
        slot.bits = bits;
        slot.used = true;
        slot.speed_size = 0;
    }
    return slot;
}

ConditionJson::~ConditionJson() = default;

std::string_view ConditionJson::line(const PlannedCondition& c, bool follow_up, bool comma) {
    if (usual_line(c, follow_up, comma)) return usual_->text();
    any_ = indent;
    append_any(any_, c, follow_up);
    if (comma) any_ += ',';
    return any_;
}

bool ConditionJson::usual_line(const PlannedCondition& c, bool follow_up, bool comma) {
    const auto [name, continues] = names_of(c, follow_up);
    KnotsSlot& knots = knots_slot(c.knots);
    if (!usual_fields_ || name.size() + continues.size() > Buffer::longest_name ||
        knots.json.size() > Buffer::longest_knots || !is_plain(name) || !is_plain(continues))
        return false;
    Buffer& b = *usual_;
    b.clear();
    b.put(indent);
    b.put("{\"name\": \"");
    b.put(name);
    if (follow_up) {
        b.put("\", \"continues\": \"");
        b.put(continues);
        b.put("\", \"knots\": ");
    } else {
        b.put("\", \"continues\": null, \"knots\": ");
    }
    b.put(knots.json);
    b.put_key(0);
    // A speed follows from its knots: the slot of the knots holds the
    // speed's number too, made again only for a speed of other bits.
    const std::uint32_t speed_bits = std::bit_cast<std::uint32_t>(c.speed);
    if (knots.speed_size > 0 && knots.speed_bits == speed_bits) {
        b.put16(knots.speed_text, knots.speed_size);
    } else {
        const char* const number = b.end();
        if (!b.put_fixed(fields_[0], c.speed)) return false;
        const auto size = static_cast<std::uint32_t>(b.end() - number);
        if (size <= sizeof knots.speed_text) {
            // The buffer has room past its contents.
            std::memcpy(knots.speed_text, number, sizeof knots.speed_text);
            knots.speed_bits = speed_bits;
            knots.speed_size = size;
        }
    }
    // The heel and the angles, the same over a run's conditions, and the
    // object's end.
    const std::array<std::uint32_t, 4> tail_bits{std::bit_cast<std::uint32_t>(c.heel),
                                                 std::bit_cast<std::uint32_t>(c.yaw),
                                                 std::bit_cast<std::uint32_t>(c.dkeel),
                                                 std::bit_cast<std::uint32_t>(c.drudr)};
    if (tail_.size > 0 && tail_.bits[0] == tail_bits[0] && tail_.bits[1] == tail_bits[1] &&
        tail_.bits[2] == tail_bits[2] && tail_.bits[3] == tail_bits[3]) {
        b.put_block(tail_.text, tail_.size);
    } else {
        const char* const tail = b.end();
        const std::array<float, 4> values{c.heel, c.yaw, c.dkeel, c.drudr};
        for (std::size_t k = 0; k < values.size(); ++k) {
            b.put_key(k + 1);
            if (!b.put_fixed(fields_[k + 1], values[k])) return false;
        }
        b.put('}');
        const auto size = static_cast<std::size_t>(b.end() - tail);
        if (size <= sizeof tail_.text) {
            std::memcpy(tail_.text, tail, size);
            tail_.bits = tail_bits;
            tail_.size = static_cast<std::uint32_t>(size);
        }
    }
    if (comma) b.put(',');
    return true;
}

void ConditionJson::append_any(std::string& line, const PlannedCondition& c, bool follow_up) {
    const auto [name, continues] = names_of(c, follow_up);
    line += "{\"name\": ";
    json::append_text(line, name);
    line += ", \"continues\": ";
    if (follow_up) {
        json::append_text(line, continues);
    } else {
        line += "null";
    }
    line += ", \"knots\": ";
    line += knots_slot(c.knots).json;
    const std::array<float, 5> values = field_values(c);
    char field[max_field_width];
    for (std::size_t k = 0; k < values.size(); ++k) {
        line += field_keys[k];
        const std::int32_t width = render_number(field, fields_[k], values[k]);
        json::append_field_number(line, std::string_view(field, static_cast<std::size_t>(width)));
    }
    line += '}';
}

}  // namespace casegen
