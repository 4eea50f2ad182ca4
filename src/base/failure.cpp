/*
 * Builds the one-line message of a Failure and throws it, so none of the fail functions returns.
 * fail_file only turns an errno value into the system's text and passes on to fail_file_reason.
 * That one makes the file name printable, while fail_input puts its texts in just as they are
 * given.
 */
#include "base/failure.hpp"

#include <cstring>

namespace casegen {

void fail_input(std::string_view input, std::int64_t line, std::string_view what,
                std::string_view step, std::string_view hint) {
    std::string message(input);
    message += ':';
    message += std::to_string(line);
    message += ": ";
    message += what;
    message += " while reading ";
    message += step;
    if (!hint.empty()) {
        message += "; ";
        message += hint;
    }
    throw Failure(message);
}

void fail_file(std::string_view file, std::string_view operation, int error_number,
               std::string_view step) {
    fail_file_reason(file, operation, std::strerror(error_number), step);
}

void fail_file_reason(std::string_view file, std::string_view operation, std::string_view reason,
                      std::string_view step) {
    std::string message = printable(file, 300);
    message += ": cannot ";
    message += operation;
    message += ": ";
    message += reason;
    message += ", while ";
    message += step;
    throw Failure(message);
}

std::string printable(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Unsigned first: where char is signed, byte 0xe9 would be negative and index outside hex.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // The limit counts bytes of the input, not of the result: 40 escaped bytes come out as 160
    // characters before the dots.
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace casegen
