#include "runset/json_writer.hpp"

#include <array>
#include <utility>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "runset/json_text.hpp"

namespace casegen {

namespace {

// The text goes out once this much has gathered.
constexpr std::size_t flush_threshold = std::size_t{1} << 16;

// Bytes that a JSON string holds as they are: not a control character, a
// quote or a backslash.
constexpr std::array<bool, 256> plain_in_string = [] {
    std::array<bool, 256> plain{};
    for (std::size_t b = 0x20; b < 256; ++b) plain[b] = b != '"' && b != '\\';
    return plain;
}();

}  // namespace

JsonWriter::JsonWriter(Sink sink) : sink_(std::move(sink)) { grow(flush_threshold + 4096); }

void JsonWriter::grow(std::size_t more) {
    const std::size_t wanted = size_ + more > 2 * capacity_ ? size_ + more : 2 * capacity_;
    auto bigger = std::make_unique<char[]>(wanted);
    if (size_ > 0) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = wanted;
}

void JsonWriter::new_line(int indent) {
    put('\n');
    for (int k = 0; k < indent; ++k) put(' ');
    line_indent_ = indent;
}

void JsonWriter::next_line(const Open& block) {
    if (!block.empty) put(',');
    new_line(block.line_indent + 2);
}

void JsonWriter::begin(Layout layout, char open, char close) {
    before_value();
    put(open);
    open_.push_back({layout, close, line_indent_, true});
}

void JsonWriter::end() {
    if (open_.empty()) throw InternalError("JSON: a container closed that was never opened");
    const Open container = open_.back();
    open_.pop_back();
    if (container.layout == Layout::block && !container.empty) new_line(container.line_indent);
    put(container.close);
    if (size_ >= flush_threshold) {
        sink_(std::string_view(buffer_.get(), size_));
        size_ = 0;
    }
}

void JsonWriter::put_string(std::string_view utf8) {
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    while (!utf8.empty()) {
        std::size_t plain = 0;
        while (plain < utf8.size() && plain_in_string[static_cast<unsigned char>(utf8[plain])]) ++plain;
        put(utf8.substr(0, plain));
        utf8.remove_prefix(plain);
        if (utf8.empty()) break;
        const char c = utf8.front();
        utf8.remove_prefix(1);
        switch (c) {
        case '"': put("\\\""); break;
        case '\\': put("\\\\"); break;
        case '\n': put("\\n"); break;
        case '\r': put("\\r"); break;
        case '\t': put("\\t"); break;
        default: {
            const auto b = static_cast<unsigned char>(c);
            put("\\u00");
            put(hex[b >> 4]);
            put(hex[b & 0xF]);
        }
        }
    }
    put('"');
}

void JsonWriter::string(std::string_view utf8) {
    before_value();
    put_string(utf8);
}

void JsonWriter::text(std::string_view bytes) {
    before_value();
    if (json::is_utf8(bytes)) {
        put_string(bytes);
        return;
    }
    put("{\"base64\": ");
    put_string(json::base64(bytes));
    put('}');
}

void JsonWriter::field_number(std::string_view field) {
    if (json::number_of_field(field, number_)) {
        number(number_);
    } else {
        string(trim_blanks(field));
    }
}

void JsonWriter::number(std::string_view json_number) {
    before_value();
    put(json_number);
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    char digits[24];
    std::size_t count = 0;
    const bool negative = value < 0;
    // The magnitude of INT64_MIN needs the unsigned type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) put('-');
    while (count > 0) put(digits[--count]);
}

void JsonWriter::finish() {
    if (!open_.empty()) throw InternalError("JSON: the text ends inside a container");
    put('\n');
    sink_(std::string_view(buffer_.get(), size_));
    size_ = 0;
}

}  // namespace casegen
