/*
 * Builds JSON text in one growing buffer and hands it to a sink in pieces. Each value first
 * settles what separates it from the one before, then appends itself; a stack of open containers
 * remembers the layout, the closing character and the indentation to return to. The buffer is
 * emptied only when a container closes or the text is finished, so a value being written can still
 * be taken back. Containers must be closed in the reverse of their opening, and finishing comes
 * last.
 */
#include "runset/json_writer.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "runset/json_text.hpp"

namespace casegen {

namespace {

// The text goes out once this much has gathered.
constexpr std::size_t flush_threshold = std::size_t{1} << 16;

// ASCII bytes that a JSON string holds as they are: not a control
// character, a quote or a backslash. Bytes from 0x80 on are checked as UTF-8.
constexpr std::array<bool, 256> plain_in_string = [] {
    std::array<bool, 256> plain{};
    for (std::size_t b = 0x20; b < 0x80; ++b) plain[b] = b != '"' && b != '\\';
    return plain;
}();

}  // namespace

JsonWriter::JsonWriter(Sink sink) : sink_(std::move(sink)) { grow(flush_threshold + 4096); }

// At least doubles the buffer, so that many small appends cost few copies; a larger request gets
// just what it needs. The first call finds no buffer and no text, hence the test before the copy.
void JsonWriter::grow(std::size_t more) {
    const std::size_t wanted = size_ + more > 2 * capacity_ ? size_ + more : 2 * capacity_;
    auto bigger = std::make_unique<char[]>(wanted);
    if (size_ > 0) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = wanted;
}

void JsonWriter::new_line(int indent) {
    const auto blanks = static_cast<std::size_t>(indent);
    room(1 + blanks);
    buffer_[size_] = '\n';
    std::memset(buffer_.get() + size_ + 1, ' ', blanks);
    size_ += 1 + blanks;
    // A container opened on this line takes this as the indentation to close at.
    line_indent_ = indent;
}

void JsonWriter::next_line(const Open& block) {
    // The block still counts as empty here for its first element: before_value clears the flag
    // only after this call.
    if (!block.empty) put(',');
    new_line(block.line_indent + 2);
}

void JsonWriter::begin(Layout layout, char open, char close) {
    // Must come before the push: it separates the new container from its predecessor in the parent
    // and may start the line whose indentation is recorded.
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
    // The sink's view is good only during the call, since the next text overwrites the buffer from
    // its start.
    if (size_ >= flush_threshold) {
        sink_(std::string_view(buffer_.get(), size_));
        size_ = 0;
    }
}

bool JsonWriter::put_string(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    // Room for the longest it can be: every byte a \u00XX escape.
    room(2 + 6 * bytes.size());
    char* const start = buffer_.get() + size_;
    char* out = start;
    *out++ = '"';
    for (std::size_t k = 0; k < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (plain_in_string[b]) {
            *out++ = bytes[k++];
            continue;
        }
        if (b >= 0x80) {
            const std::size_t n = json::utf8_sequence_length(bytes.substr(k));
            if (n == 0) {
                // The part written is counted all the same; text() goes back to the size it noted
                // before.
                size_ += static_cast<std::size_t>(out - start);
                return false;
            }
            std::memcpy(out, bytes.data() + k, n);
            out += n;
            k += n;
            continue;
        }
        ++k;
        *out++ = '\\';
        switch (b) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
            // The backslash is out already: byte 0x01 adds u0001 to it.
            for (const char c : {'u', '0', '0', hex[b >> 4], hex[b & 0xF]}) *out++ = c;
        }
    }
    *out++ = '"';
    size_ += static_cast<std::size_t>(out - start);
    return true;
}

void JsonWriter::string(std::string_view utf8) {
    before_value();
    if (!put_string(utf8)) throw InternalError("JSON: a string of the program's that is no UTF-8");
}

void JsonWriter::text(std::string_view bytes) {
    before_value();
    // Noted after the separator, so that going back keeps the comma and the line break.
    const std::size_t start = size_;
    if (put_string(bytes)) return;
    size_ = start;  // no UTF-8: the string written so far goes
    put("{\"base64\": ");
    put_string(json::base64(bytes));
    put('}');
}

void JsonWriter::field_number(std::string_view field) {
    before_value();
    if (field.size() + 1 > capacity_ - size_) grow(field.size() + 1);
    // The number is written past the counted text; on 0 the size stays, and the string overwrites
    // whatever was left there.
    if (const std::size_t written = json::number_of_field(field, buffer_.get() + size_); written != 0) {
        size_ += written;
    } else {
        put_string(trim_blanks(field));
    }
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    char digits[24];
    std::size_t count = 0;
    const bool negative = value < 0;
    // The magnitude of INT64_MIN needs the unsigned type.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The digits come lowest first, 120 as 0, 2, 1, and go out backwards; the loop runs at least
    // once so that 0 gets its digit.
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
