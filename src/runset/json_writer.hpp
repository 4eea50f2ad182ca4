// A streaming JSON writer: values, arrays and objects in the order they
// come, each key written once, the commas, line breaks and indentation kept
// by the writer. A container is laid out on one line (inline) or one
// element a line (block): a block opens at the end of the line it starts
// on, its elements stand two blanks deeper than that line, and it closes at
// that line's indentation; an empty block is [] or {}. The text goes to the
// sink in pieces of about 64 KB, and ends with a newline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casegen {

namespace detail {
// Called only for a key that is not a plain name: a call of it in a
// constant expression does not compile.
void json_key_must_be_letters_digits_and_underscores();
}  // namespace detail

// The key of an object's member, a literal of the program's own checked at
// compile time: letters, digits and underscores, so that it is written as
// it stands, in quotes and with its colon: "name": .
class JsonKey {
public:
    template <std::size_t N>
    consteval JsonKey(const char (&text)[N])  // NOLINT: implicit by design
        : size_(N - 1 + 6) {
        static_assert(N - 1 + 6 <= longest, "a key of at most 26 characters");
        written_[0] = ',';
        written_[1] = ' ';
        written_[2] = '"';
        for (std::size_t k = 0; k + 1 < N; ++k) {
            const char c = text[k];
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            if (!plain) detail::json_key_must_be_letters_digits_and_underscores();
            written_[k + 3] = c;
        }
        written_[N + 2] = '"';
        written_[N + 3] = ':';
        written_[N + 4] = ' ';
    }
    // The key as an object holds it: "name": .
    constexpr std::string_view written() const { return {written_ + 2, size_ - 2}; }
    // The same after the member before it on one line: , "name": .
    constexpr std::string_view after_member() const { return {written_, size_}; }

private:
    static constexpr std::size_t longest = 32;
    char written_[longest] = {};
    std::size_t size_;
};

class JsonWriter {
public:
    enum class Layout : std::uint8_t { inline_, block };
    using Sink = std::function<void(std::string_view)>;

    explicit JsonWriter(Sink sink);

    void begin_object(Layout layout) { begin(layout, '{', '}'); }
    void end_object() { end(); }
    void begin_array(Layout layout) { begin(layout, '[', ']'); }
    void end_array() { end(); }

    // The key of the next value of an object.
    void key(const JsonKey& name) {
        // On an inline object's line the comma before a member goes out
        // with its key.
        if (!open_.empty() && open_.back().layout == Layout::inline_ && !open_.back().empty && !after_key_) {
            put(name.after_member());
        } else {
            before_value();
            put(name.written());
        }
        after_key_ = true;
    }

    // A string that must be UTF-8.
    void string(std::string_view utf8);
    // Bytes from outside: a string when they are UTF-8, else
    // {"base64": "..."} holding them.
    void text(std::string_view bytes);
    // The characters of a field of a record (a real as a file shows it) as
    // a number: blanks dropped, a bare point given its zero (".5" reads 0.5).
    // A field that is no number (asterisks, "10.") goes as a string of its
    // characters.
    void field_number(std::string_view field);
    // A JSON number's text, written as it stands.
    void number(std::string_view json_number) {
        before_value();
        put(json_number);
    }
    void integer(std::int64_t value);
    void null() {
        before_value();
        put("null");
    }
    void boolean(bool value) {
        before_value();
        put(value ? std::string_view("true") : std::string_view("false"));
    }

    // Ends the text with its newline and hands the rest to the sink.
    void finish();

private:
    struct Open {
        Layout layout;
        char close;
        int line_indent;  // of the line the container opened on
        bool empty;
    };

    void before_value() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (open_.empty()) return;
        Open& container = open_.back();
        if (container.layout == Layout::block) {
            next_line(container);
        } else if (!container.empty) {
            put(", ");
        }
        container.empty = false;
    }
    // The next element of a block: after a comma, on a line of its own.
    void next_line(const Open& block);
    void begin(Layout layout, char open, char close);
    void end();
    void new_line(int indent);
    // The string in quotes, escaped; false, with some of it written, when
    // the bytes are not UTF-8.
    bool put_string(std::string_view bytes);

    // Room for `more` bytes after the text so far.
    void room(std::size_t more) {
        if (more > capacity_ - size_) grow(more);
    }
    void put(char c) {
        room(1);
        buffer_[size_++] = c;
    }
    void put(std::string_view text) {
        room(text.size());
        std::memcpy(buffer_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void grow(std::size_t more);

    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Open> open_;
    int line_indent_ = 0;
    bool after_key_ = false;
};

}  // namespace casegen
