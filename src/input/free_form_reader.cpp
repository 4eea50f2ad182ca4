#include "input/free_form_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "base/failure.hpp"
#include "base/text.hpp"

namespace casegen {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }
// A byte from the input, or -1 at the end of a line.
bool is_blank_byte(int c) { return c >= 0 && is_blank(static_cast<char>(c)); }
bool is_exponent_letter(int c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }
bool is_true_letter(int c) { return c == 't' || c == 'T'; }
bool is_false_letter(int c) { return c == 'f' || c == 'F'; }
// Ends a logical word and a null repeat group.
bool ends_word(int c) { return c < 0 || is_blank_byte(c) || c == ',' || c == '/'; }

constexpr std::int64_t saturation = 1'000'000'000'000;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t s = a + b;
    if (s > saturation) return saturation;
    if (s < -saturation) return -saturation;
    return s;
}

// A value as scanned, with its digits kept only as far as a conversion can
// need them: 800 significant digits decide the rounding of any decimal to
// double precision; a nonzero digit beyond them only breaks a tie.
struct Value {
    enum class Form : std::uint8_t { number, no_digits, logical_true, logical_false };
    static constexpr int max_significant = 800;

    Form form = Form::number;
    bool negative = false;
    char significant[max_significant];
    int count = 0;
    bool dropped_nonzero = false;
    std::int64_t point = 0;  // value = 0.significant x 10^(point + exponent)
    std::int64_t exponent = 0;
    std::string text;  // the first characters, for diagnostics

    void add_digit(char d, bool before_point) {
        if (count == 0 && d == '0') {
            if (!before_point) --point;
            return;
        }
        if (count < max_significant) {
            significant[count++] = d;
        } else if (d != '0') {
            dropped_nonzero = true;
        }
        if (before_point) ++point;
    }

    std::int64_t decimal_exponent() const { return saturating_add(point, exponent); }

    // Decimal text to double, then to single precision; nothing when the
    // magnitude overflows single precision (an infinity must not reach a file).
    std::optional<float> as_real() const {
        switch (form) {
        case Form::logical_true: return -1.0f;
        case Form::logical_false:
        case Form::no_digits: return 0.0f;
        case Form::number: break;
        }
        float r = 0.0f;
        if (count > 0) {
            std::string digits = "0.";
            digits.append(significant, static_cast<std::size_t>(count));
            if (dropped_nonzero) digits += '1';
            digits += 'e';
            digits += std::to_string(decimal_exponent());
            r = static_cast<float>(std::strtod(digits.c_str(), nullptr));
            if (std::isinf(r)) return std::nullopt;
        }
        return negative ? -r : r;
    }

    // Truncated toward zero from the exact decimal value; nothing when it
    // lies outside the 32-bit range or the number has no digits.
    std::optional<std::int32_t> as_integer() const {
        switch (form) {
        case Form::logical_true: return -1;
        case Form::logical_false: return 0;
        case Form::no_digits: return std::nullopt;
        case Form::number: break;
        }
        std::int64_t e = count > 0 ? decimal_exponent() : 0;
        if (e > 10) return std::nullopt;
        std::int64_t i = 0;
        for (std::int64_t k = 0; k < e; ++k) i = i * 10 + (k < count ? significant[k] - '0' : 0);
        if (negative) i = -i;
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
};

class ValueScanner {
public:
    explicit ValueScanner(LineInput& in) : in_(in) {}

    // Reads a run of digits into the value; returns how many there were.
    std::int64_t digits(Value& v, bool before_point, std::int64_t* as_count = nullptr) {
        return in_.consume_while([&](char d) {
            if (!is_digit(d)) return false;
            keep(v, d);
            v.add_digit(d, before_point);
            if (as_count != nullptr && *as_count < saturation) *as_count = *as_count * 10 + (d - '0');
            return true;
        });
    }

    // Scans the rest of a number whose integer digits (if any) are already in v.
    void rest_of_number(Value& v, std::int64_t digit_count) {
        if (in_.peek() == '.') {
            keep(v, '.');
            in_.advance();
            digit_count += digits(v, false);
        }
        if (digit_count == 0) v.form = Value::Form::no_digits;
        int c = in_.peek();
        if (is_exponent_letter(c)) {
            // The letter and a sign after it belong to the number even
            // without digits: "1.5E" is 1.5.
            keep(v, static_cast<char>(c));
            in_.advance();
            exponent(v);
        } else if (digit_count > 0 && (c == '+' || c == '-') && is_digit(in_.peek(1))) {
            // 1.5-3: a sign after the digits starts the exponent.
            exponent(v);
        }
    }

    // Scans one value starting at the current character, which the caller
    // has checked to be a digit, sign, point or letter that can begin one.
    void value(Value& v) {
        int c = in_.peek();
        if (is_true_letter(c) || is_false_letter(c) ||
            (c == '.' && (is_true_letter(in_.peek(1)) || is_false_letter(in_.peek(1))))) {
            int letter = c == '.' ? in_.peek(1) : c;
            v.form = is_true_letter(letter) ? Value::Form::logical_true : Value::Form::logical_false;
            in_.consume_while([&](char w) {
                if (ends_word(static_cast<unsigned char>(w))) return false;
                keep(v, w);
                return true;
            });
            return;
        }
        if (c == '+' || c == '-') {
            keep(v, static_cast<char>(c));
            v.negative = c == '-';
            in_.advance();
        }
        std::int64_t n = digits(v, true);
        rest_of_number(v, n);
    }

    static bool can_begin_value(int c) {
        return is_digit(c) || c == '+' || c == '-' || c == '.' || is_exponent_letter(c) ||
               is_true_letter(c) || is_false_letter(c);
    }

private:
    void exponent(Value& v) {
        bool negative = false;
        int c = in_.peek();
        if (c == '+' || c == '-') {
            keep(v, static_cast<char>(c));
            negative = c == '-';
            in_.advance();
        }
        std::int64_t e = 0;
        in_.consume_while([&](char d) {
            if (!is_digit(d)) return false;
            keep(v, d);
            if (e < saturation) e = e * 10 + (d - '0');
            return true;
        });
        v.exponent = negative ? -e : e;
    }

    static void keep(Value& v, char c) {
        if (v.text.size() < 24) v.text += c;
    }

    LineInput& in_;
};

// How much of a dropped text a note keeps.
constexpr std::size_t note_text_limit = 40;


}  // namespace

void FreeFormReader::fail(std::string_view what, std::string_view step) {
    fail_input(in_.name(), in_.line_number(), what, step, short_read_hint());
}

std::string FreeFormReader::short_read_hint() const {
    const auto values = [](std::int64_t filled, std::int64_t needed) {
        return std::to_string(filled) + " of its " + std::to_string(needed) + (needed == 1 ? " value" : " values");
    };
    if (reading_short_) {
        return "line " + std::to_string(reading_short_->line) + " holds only " +
               values(reading_short_->filled, reading_short_->needed) + ", so the read went on to the next line";
    }
    if (earlier_short_) {
        const ShortRead& r = *earlier_short_;
        return r.step + ", holds only " + values(r.filled, r.needed) + " on line " + std::to_string(r.line) +
               " and took the rest from line " + std::to_string(r.last_line) +
               ", so every later deck line is read out of step";
    }
    return "";
}

void FreeFormReader::take_line(std::string_view step) {
    in_.set_step(step);
    if (!in_.next_line()) fail_input(in_.name(), in_.line_number() + 1, "end of input", step, short_read_hint());
}

void FreeFormReader::skip_line(std::string_view step, std::string* kept) {
    take_line(step);
    if (kept == nullptr) return;
    kept->assign(in_.take(static_cast<std::size_t>(TextField::length)));
}

void FreeFormReader::read_text(TextField& field, std::string_view step) {
    take_line(step);
    constexpr auto length = static_cast<std::size_t>(TextField::length);
    const std::string_view line = in_.take(length);
    const std::size_t n = line.size();
    field.assign(line);
    if (n < length || in_.peek() < 0) return;
    // Blanks beyond the 255th character are lost without harm; anything
    // else means the text that reaches the files is not the whole line.
    const std::int64_t line_number = in_.line_number();
    std::int64_t beyond = 0;
    bool visible = false;
    std::string dropped;
    in_.consume_while([&](char c) {
        ++beyond;
        visible = visible || c != ' ';
        if (dropped.size() <= note_text_limit) dropped += c;
        return true;
    });
    if (!visible) return;
    ReadNote note{ReadNote::Kind::text_cut, line_number, printable(dropped, note_text_limit), ""};
    note.filled = static_cast<std::int64_t>(n) + beyond;
    notes_.push_back(std::move(note));
}

void FreeFormReader::read_values(std::span<const Target> targets, std::string_view step) {
    reading_short_.reset();
    take_line(step);
    ValueScanner scan(in_);
    bool separator = true;  // set at a line start and after a separating comma
    std::size_t next = 0;
    bool ran_short = false;
    bool comma_between_digits = false;
    bool ran_on = false;  // the last value ran into the next item
    std::string surplus;  // a repeat group's items beyond the last target
    // A value without digits that ran into letters ("d" of "datum"): the
    // start of the word the next item is the rest of.
    std::string word_start;

    // The item at the cursor, as far as a diagnostic or a note shows it.
    auto next_word = [&]() {
        std::string word;
        for (std::size_t k = 0; k < 24; ++k) {
            int w = in_.peek(k);
            if (ends_word(w)) break;
            word += static_cast<char>(w);
        }
        return word;
    };

    // A value that is a word ("datum", "f") or has no digits ("-", "E5"),
    // whole: what the scan took and the letters it ran into.
    auto whole_word = [&](const Value& v) {
        if (v.form == Value::Form::no_digits && !ends_word(in_.peek())) return v.text + next_word();
        return v.text;
    };

    auto store = [&](const Value& v, const Target& t, std::size_t index) {
        if (t.kind == Target::Kind::real) {
            std::optional<float> r = v.as_real();
            if (!r) fail("value not convertible " + quoted(v.text), step);
            *t.real = *r;
        } else {
            std::optional<std::int32_t> i = v.as_integer();
            if (!i) {
                // "d" of "datum" is shown as the word it begins.
                const std::string word = whole_word(v);
                fail("value not convertible " + quoted(word) + (word != v.text ? " (a word, not a number)" : ""),
                     step);
            }
            *t.integer = *i;
        }
        if (v.form == Value::Form::number) return;
        const std::string word = whole_word(v);
        ReadNote note{ReadNote::Kind::word_as_value, in_.line_number(), printable(word), ""};
        note.word = v.form != Value::Form::no_digits ||
                    std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        note.filled = static_cast<std::int64_t>(index);
        note.word_value = v.form == Value::Form::logical_true    ? ReadNote::WordValue::logical_true
                          : v.form == Value::Form::logical_false ? ReadNote::WordValue::logical_false
                                                                 : ReadNote::WordValue::zero;
        notes_.push_back(std::move(note));
    };

    // An item no value form allows; the diagnostic shows its first
    // characters, from the start of the word it belongs to.
    auto unreadable = [&]() { fail("unreadable item " + quoted(word_start + next_word()), step); };

    // A value ends where its form ends; whatever follows without a blank,
    // comma or slash is read as the next item, which is rarely what was meant.
    auto check_end_of_value = [&](const Value& v) {
        int c = in_.peek();
        ran_on = !ends_word(c);
        word_start.clear();
        if (ran_on && v.form == Value::Form::no_digits) {
            // Its note, as a word, is there already.
            word_start = v.text;
        } else if (ran_on) {
            notes_.push_back({ReadNote::Kind::no_separator, in_.line_number(), printable(v.text),
                              printable(next_word())});
        } else if (c == ',' && !v.text.empty() && is_digit(v.text.back()) && is_digit(in_.peek(1))) {
            comma_between_digits = true;
        }
    };

    // Once the read has its values: a read that ran short puts every later
    // read out of step, which a later failure names.
    auto finished = [&]() {
        if (reading_short_ && !earlier_short_) {
            earlier_short_ = std::move(reading_short_);
            earlier_short_->last_line = in_.line_number();
        }
        reading_short_.reset();
    };

    while (next < targets.size()) {
        int c = in_.peek();
        if (c < 0) {
            if (!ran_short) {
                ReadNote note{ReadNote::Kind::ran_short, in_.line_number(), "", ""};
                note.filled = static_cast<std::int64_t>(next);
                note.needed = static_cast<std::int64_t>(targets.size());
                reading_short_ = ShortRead{std::string(step), note.line, 0, note.filled, note.needed};
                notes_.push_back(std::move(note));
                ran_short = true;
            }
            take_line(step);
            separator = true;
            comma_between_digits = false;
            continue;
        }
        if (is_blank_byte(c)) {
            in_.consume_while([](char b) { return is_blank(b); });
            continue;
        }
        if (c == ',') {
            in_.advance();
            if (separator) ++next;  // null value: the target keeps its value
            separator = true;
            continue;
        }
        if (c == '/') {
            finished();
            return;
        }
        if (!ValueScanner::can_begin_value(c)) {
            unreadable();
        }

        Value v;
        std::int64_t repeat = 0;
        if (is_digit(c)) {
            std::int64_t n = scan.digits(v, true, &repeat);
            if (in_.peek() == '*' && repeat >= 1) {
                in_.advance();
                int after = in_.peek();
                separator = false;
                const std::int64_t left = static_cast<std::int64_t>(targets.size() - next);
                if (ends_word(after)) {
                    // r*: r null values.
                    if (repeat > left) surplus = printable(v.text) + "*";
                    next += static_cast<std::size_t>(std::min(repeat, left));
                    ran_on = false;
                    continue;
                }
                if (!ValueScanner::can_begin_value(after)) unreadable();
                Value repeated;
                scan.value(repeated);
                const std::size_t notes = notes_.size();
                for (std::int64_t k = 0; k < repeat && next < targets.size(); ++k, ++next)
                    store(repeated, targets[next], next);
                // A word repeated is one note.
                if (notes_.size() > notes + 1) notes_.resize(notes + 1);
                if (repeat > left) surplus = printable(v.text) + "*" + printable(repeated.text);
                check_end_of_value(repeated);
                continue;
            }
            scan.rest_of_number(v, n);
        } else {
            scan.value(v);
        }
        store(v, targets[next], next);
        ++next;
        separator = false;
        check_end_of_value(v);
    }
    finished();

    // What the targets did not take is dropped with the line.
    in_.consume_while([](char b) { return is_blank(b) || b == ','; });
    std::string rest;
    for (std::size_t k = 0; k <= note_text_limit; ++k) {
        int w = in_.peek(k);
        if (w < 0) break;
        rest += static_cast<char>(w);
    }
    // A slash there marks the rest as a remark; what a value ran into has
    // its note already.
    if (!rest.empty() && (rest.front() == '/' || ran_on)) rest.clear();
    if (surplus.empty() && rest.empty()) return;
    std::string left_over = surplus;
    if (!rest.empty()) left_over += (left_over.empty() ? "" : " ") + printable(rest, note_text_limit);
    ReadNote note{ReadNote::Kind::values_left_over, in_.line_number(), std::move(left_over), ""};
    note.comma_between_digits = comma_between_digits;
    notes_.push_back(std::move(note));
}

}  // namespace casegen
