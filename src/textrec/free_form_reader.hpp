// Free-form reading of the setup deck: value lines with integer and real
// targets, comment lines that are consumed whole, and whole-line reads into
// text fields. Every read starts on a fresh line; what a value read leaves on
// its last line is dropped.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "textrec/line_input.hpp"
#include "textrec/text_field.hpp"

namespace casegen {

struct Target {
    enum class Kind : std::uint8_t { integer, real };

    Target(std::int32_t& v) : kind(Kind::integer), integer(&v) {}  // NOLINT: reads like the field
    Target(float& v) : kind(Kind::real), real(&v) {}                // NOLINT

    Kind kind;
    std::int32_t* integer = nullptr;
    float* real = nullptr;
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

    // Consumes exactly one line, whatever it holds.
    void skip_line(std::string_view step);

    // Stores the first 255 characters of the next line, blank-padded.
    void read_text(TextField& field, std::string_view step);

private:
    void take_line(std::string_view step);
    [[noreturn]] void fail(std::string_view what, std::string_view step);

    LineInput& in_;
};

}  // namespace casegen
