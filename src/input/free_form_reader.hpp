// Free-form reading of the setup deck: value lines with integer and real
// targets, comment lines that are consumed whole, and whole-line reads into
// text fields. Every read starts on a fresh line; what a value read leaves on
// its last line is dropped.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/line_input.hpp"
#include "record/text_field.hpp"

namespace casegen {

struct Target {
    enum class Kind : std::uint8_t { integer, real };

    Target(std::int32_t& v) : kind(Kind::integer), integer(&v) {}  // NOLINT: reads like the field
    Target(float& v) : kind(Kind::real), real(&v) {}                // NOLINT

    Kind kind;
    std::int32_t* integer = nullptr;
    float* real = nullptr;
};

// Something a read passed over by the rules that a deck's author probably
// did not mean. The reads go on regardless; a deck check reports these.
struct ReadNote {
    enum class Kind : std::uint8_t {
        values_left_over,  // the read's last line holds more than its targets took
        ran_short,         // a line ended before the targets did; the read went on
        no_separator,      // a value ran straight into the next item: "400.08.5"
        text_cut,          // a text line with characters beyond the 255th
        word_as_value,     // a word read as a value: "f" (false), "true", "e" (0)
    };
    // word_as_value: what the word reads as.
    enum class WordValue : std::uint8_t { logical_true, logical_false, zero };

    Kind kind;
    std::int64_t line;  // the input line the note is about
    // values_left_over: what was left; no_separator: the value as written;
    // text_cut: the characters beyond the 255th.
    std::string text;
    // no_separator: the item it ran into.
    std::string next;
    // ran_short: targets filled by the end of the line, out of `needed`;
    // text_cut: the line's length; word_as_value: the target it went to,
    // counted from 0 in its read.
    std::int64_t filled = 0;
    std::int64_t needed = 0;
    // values_left_over: the line holds a comma between two digits ("12,5").
    bool comma_between_digits = false;
    WordValue word_value = WordValue::zero;
    // word_as_value: a word ("f", "datum"), not a form without digits ("-",
    // "E5").
    bool word = false;
};

class FreeFormReader {
public:
    explicit FreeFormReader(LineInput& input) : in_(input) {}

    // Fills the targets in order from one or more lines. Null values and a
    // slash leave targets unchanged. `step` names the read in diagnostics.
    void read_values(std::span<const Target> targets, std::string_view step);
    void read_values(std::initializer_list<Target> targets, std::string_view step) {
        read_values(std::span<const Target>(targets.begin(), targets.size()), step);
    }

    // Consumes exactly one line, whatever it holds; keeps its first 255
    // characters in `kept` when given.
    void skip_line(std::string_view step, std::string* kept = nullptr);

    // Stores the first 255 characters of the next line, blank-padded.
    void read_text(TextField& field, std::string_view step);

    // The input line the last read ended on.
    std::int64_t line_number() const { return in_.line_number(); }

    // What the reads so far passed over, in input order.
    const std::vector<ReadNote>& notes() const { return notes_; }

private:
    // A read whose first line ended before its targets did.
    struct ShortRead {
        std::string step;
        std::int64_t line = 0;       // where it began
        std::int64_t last_line = 0;  // where it ended
        std::int64_t filled = 0;     // targets filled on its first line
        std::int64_t needed = 0;
    };

    void take_line(std::string_view step);
    [[noreturn]] void fail(std::string_view what, std::string_view step);
    // What a failure adds about a read that ran short: this one, or the
    // first earlier one, after which every deck line is out of step.
    std::string short_read_hint() const;

    LineInput& in_;
    std::vector<ReadNote> notes_;
    std::optional<ShortRead> reading_short_;  // the read now under way ran short
    std::optional<ShortRead> earlier_short_;
};

}  // namespace casegen
