// Taking the next line straight from the buffer (next_line_in_buffer) is
// next_line() then rest_in_buffer() in one step, or nothing at all: a reader
// that takes it where it can and falls back on next_line() elsewhere sees
// the same lines under the same numbers, however the input arrives and
// wherever the cursor was left in the line before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "input/line_input.hpp"

namespace casegen {
namespace {

// The input in reads of at most `chunk` bytes.
LineInput in_chunks(std::string text, std::size_t chunk) {
    auto shared = std::make_shared<std::string>(std::move(text));
    auto offset = std::make_shared<std::size_t>(0);
    return LineInput(
        [shared, offset, chunk](char* out, std::size_t n) -> std::ptrdiff_t {
            const std::size_t count = std::min({n, chunk, shared->size() - *offset});
            shared->copy(out, count, *offset);
            *offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        "m.csv");
}

// Each line as "number:text", its line end dropped. A line the fast step
// gives is left with the cursor at its newline, or, every third line, two
// bytes in; a line it does not give is read through peek().
std::vector<std::string> numbered_lines(LineInput input, int& fast_steps) {
    std::vector<std::string> lines;
    int k = 0;
    while (true) {
        std::string text;
        if (const auto line = input.next_line_in_buffer()) {
            ++fast_steps;
            text = std::string(*line);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            input.advance(++k % 3 == 0 && line->size() > 2 ? 2 : line->size());
        } else {
            if (!input.next_line()) break;
            for (int c = input.peek(); c >= 0; c = input.peek()) {
                text += static_cast<char>(c);
                input.advance();
            }
        }
        lines.push_back(std::to_string(input.line_number()) + ":" + text);
    }
    return lines;
}

TEST(BufferedLine, GivesTheLinesNextLineGives) {
    const std::string long_line(40, 'x');
    const std::string text = "heel,set\n0,1,0.5,1,1,1\r\n\n  # comment\na\rb\n" + long_line + "\n\r\nlast";
    const std::vector<std::string> expected = {"1:heel,set", "2:0,1,0.5,1,1,1", "3:", "4:  # comment",
                                               "5:a\rb",     "6:" + long_line, "7:",  "8:last"};
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{17}, std::size_t{65536}}) {
        SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
        int fast_steps = 0;
        EXPECT_EQ(numbered_lines(in_chunks(text, chunk), fast_steps), expected);
        // Read whole, every line comes in one step but the first (nothing
        // read yet), the last (no newline) and the one after the line left
        // two bytes in (line 5).
        if (chunk == 65536) {
            EXPECT_EQ(fast_steps, 5);
        }
    }
}

}  // namespace
}  // namespace casegen
