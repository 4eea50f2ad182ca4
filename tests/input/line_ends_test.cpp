// Windows line ends: a carriage return right before a newline, or as the
// last byte of the input, belongs to the line end for every kind of read; a
// carriage return anywhere else is an ordinary character. Each deck is read
// once whole and once a byte per read call, so that every carriage return
// also meets the end of the input buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/text_lines.hpp"
#include "input/free_form_reader.hpp"
#include "input/line_input.hpp"

namespace casegen {
namespace {

using testing::failure_of;

constexpr const char* step = "the test line";

LineInput trickling(std::string text) {
    auto shared = std::make_shared<std::string>(std::move(text));
    auto offset = std::make_shared<std::size_t>(0);
    return LineInput(
        [shared, offset](char* out, std::size_t n) -> std::ptrdiff_t {
            if (n == 0 || *offset == shared->size()) return 0;
            out[0] = (*shared)[(*offset)++];
            return 1;
        },
        "standard input");
}

// Reads whole lines until the input ends; each line trimmed of trailing
// blanks, as the writers use it.
std::vector<std::string> text_lines(LineInput input) {
    FreeFormReader reader(input);
    std::vector<std::string> lines;
    while (true) {
        TextField field;
        if (failure_of([&] { reader.read_text(field, step); }) != "<no failure>") return lines;
        lines.emplace_back(field.trimmed());
    }
}

struct TextRow {
    const char* label;
    std::string deck;
    std::vector<std::string> lines;
};

class CarriageReturn : public ::testing::TestWithParam<TextRow> {};

TEST_P(CarriageReturn, InWholeLineReads) {
    EXPECT_EQ(text_lines(LineInput::from_text(GetParam().deck)), GetParam().lines) << "read whole";
    EXPECT_EQ(text_lines(trickling(GetParam().deck)), GetParam().lines) << "read a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Decks, CarriageReturn,
    ::testing::Values(TextRow{"BeforeNewline", "none\r\n/data/nets\r\n", {"none", "/data/nets"}},
                      TextRow{"AtTheEndOfTheInput", "a\r\nnone\r", {"a", "none"}},
                      TextRow{"Inside", "a\rb\r\n", {"a\rb"}},
                      TextRow{"TwoBeforeNewline", "abc\r\r\n", {"abc\r"}},
                      TextRow{"TwoAtTheEnd", "abc\r\r", {"abc\r"}},
                      TextRow{"EmptyLines", "\r\n\r\nx\n", {"", "", "x"}},
                      TextRow{"AloneAfterTheLastNewline", "x\n\r", {"x", ""}},
                      TextRow{"BeforeBlanks", "title\r  \r\n", {"title\r"}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(CarriageReturn, InValueAndCommentReads) {
    const std::string deck = "comment\r\n1.5\r\n2\r\n3\r\ncomment\r\n4 5\r";
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "read whole" : "read a byte at a time");
        LineInput input = whole ? LineInput::from_text(deck) : trickling(deck);
        FreeFormReader reader(input);
        float a = 0.0f;
        std::int32_t b = 0, c = 0, d = 0, e = 0;
        reader.skip_line(step);
        // A value line short of values goes on over the CR LF line end.
        reader.read_values({a, b, c}, step);
        reader.skip_line(step);
        reader.read_values({d, e}, step);
        EXPECT_EQ(a, 1.5f);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(c, 3);
        EXPECT_EQ(d, 4);
        EXPECT_EQ(e, 5);
        EXPECT_EQ(failure_of([&] { reader.skip_line(step); }),
                  "standard input:7: end of input while reading the test line; the test line, holds only 1 of "
                  "its 3 values on line 2 and took the rest from line 4, so every later deck line is read out of "
                  "step");
    }
}

TEST(CarriageReturn, AtTheEndOfTheFirstInputBuffer) {
    // The carriage return is the last byte of the first buffer read: whether
    // it ends the line shows only after the next read.
    const std::size_t buffer = LineInput::longest_take + 2;
    LineInput values = LineInput::from_text(std::string(buffer - 2, '0') + "7\r\n9\r\n");
    FreeFormReader value_reader(values);
    std::int32_t first = 0, second = 0;
    value_reader.read_values({first}, step);
    value_reader.read_values({second}, step);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 9);

    const std::string long_line(buffer - 3, 'a');  // with its newline, buffer - 2 bytes
    EXPECT_EQ(text_lines(LineInput::from_text(long_line + "\nx\r\nnext\n")),
              (std::vector<std::string>{long_line.substr(0, 255), "x", "next"}));
    EXPECT_EQ(text_lines(LineInput::from_text(long_line + "\nx\ry\n")),
              (std::vector<std::string>{long_line.substr(0, 255), "x\ry"}));
}

// take() hands out the rest of the line, up to its limit, whether the
// line's newline is in the buffer already or still to be read.
TEST(CarriageReturn, InLinesTaken) {
    struct Row {
        const char* label;
        std::string input;
        std::size_t limit;
        std::vector<std::string> taken;
    } rows[] = {
        {"LF", "ab\ncd\n", 10, {"ab", "cd"}},
        {"CRLF", "ab\r\ncd\r\n", 10, {"ab", "cd"}},
        {"CR inside", "a\rb\r\n\rc\n", 10, {"a\rb", "\rc"}},
        {"CR last", "ab\r", 10, {"ab"}},
        {"no newline at the end", "ab\ncd", 10, {"ab", "cd"}},
        {"empty lines", "\n\r\n\n", 10, {"", "", ""}},
        {"longer than the limit", "abcdef\r\ngh\n", 4, {"abcd", "gh"}},
        {"just the limit", "abcd\r\n", 4, {"abcd"}},
    };
    for (const Row& row : rows) {
        for (const bool whole : {true, false}) {
            LineInput input = whole ? LineInput::from_text(row.input) : trickling(row.input);
            std::vector<std::string> taken;
            while (input.next_line()) taken.emplace_back(input.take(row.limit));
            EXPECT_EQ(taken, row.taken) << row.label << (whole ? ", read whole" : ", read a byte at a time");
        }
    }
}

}  // namespace
}  // namespace casegen
