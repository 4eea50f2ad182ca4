// Text fields: the trimmed length counts only blanks as padding, and a
// field always holds exactly 255 characters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/param_names.hpp"
#include "record/text_field.hpp"

namespace casegen {
namespace {

struct TrimRow {
    std::string_view text;
    std::int32_t trimmed;
};

class Lenchr : public ::testing::TestWithParam<TrimRow> {};

TEST_P(Lenchr, CountsUpToTheLastNonBlank) {
    EXPECT_EQ(lenchr(GetParam().text), GetParam().trimmed) << '"' << GetParam().text << '"';
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, Lenchr,
    ::testing::Values(TrimRow{"r10r01", 6}, TrimRow{"r10r01   ", 6}, TrimRow{"  x  ", 3},
                      TrimRow{"a b ", 3}, TrimRow{"", 0}, TrimRow{" ", 0},
                      TrimRow{"          ", 0},
                      // Only the blank trims: a tab, a carriage return or a NUL is text.
                      TrimRow{"ab\t  ", 3}, TrimRow{"\t", 1}, TrimRow{"ab\r", 3},
                      TrimRow{"ab\0  "sv, 3}),
    [](const auto& p) { return testing::row_name(p.index, p.param.text); });

TEST(Lenchr, LooksOnlyAtTheGivenLength) {
    const char text[] = "ab   cd";
    EXPECT_EQ(lenchr(text, 5), 2);
    EXPECT_EQ(lenchr(text, 7), 7);
    EXPECT_EQ(lenchr(text, 0), 0);
}

// Lengths around the strides of 8, 16 and 64 blanks that the count passes at once.
TEST(Lenchr, FindsTheLastNonBlankAtEveryPositionOfAField) {
    for (std::size_t length : {1, 7, 8, 15, 16, 17, 63, 64, 65, 79, 127, 128, 129, 200, 255}) {
        EXPECT_EQ(lenchr(std::string(length, ' ')), 0) << length;
        for (std::size_t last = 0; last < length; ++last) {
            for (char c : {'x', '\t', '\0'}) {
                std::string text(length, ' ');
                text[last] = c;
                if (last > 9) text[last / 2] = 'y';
                EXPECT_EQ(lenchr(text), static_cast<std::int32_t>(last + 1)) << length << " " << last;
            }
        }
    }
}

TEST(TextField, NewFieldIsAllBlank) {
    TextField field;
    EXPECT_EQ(field.view(), std::string(255, ' '));
    EXPECT_EQ(field.trimmed_length(), 0);
    EXPECT_EQ(field.trimmed(), "");
}

TEST(TextField, ShorterTextIsBlankPadded) {
    TextField field = std::string_view("../r10r01");
    EXPECT_EQ(field.view(), "../r10r01" + std::string(246, ' '));
    EXPECT_EQ(field.trimmed(), "../r10r01");
    // Assigning a shorter text leaves nothing of the longer one behind.
    field = "ab";
    EXPECT_EQ(field.view(), "ab" + std::string(253, ' '));
    EXPECT_EQ(field.trimmed_length(), 2);
}

TEST(TextField, LongerTextKeepsItsFirst255Characters) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
    TextField field = std::string_view(text);
    EXPECT_EQ(field.view(), text.substr(0, 255));
    EXPECT_EQ(field.trimmed_length(), 255);
    // A blank at position 256 is cut off like any other character.
    text[255] = ' ';
    field = text;
    EXPECT_EQ(field.view(), text.substr(0, 255));
}

TEST(TextField, TrailingBlanksOfTheTextAreNotPartOfTheTrimmedLength) {
    TextField field = std::string_view(" lead\tand trail \t ");
    EXPECT_EQ(field.trimmed(), " lead\tand trail \t");
    EXPECT_EQ(field.trimmed_length(), 17);
}

// Every length of text, into a field that held something else, and into
// fields of every width around the sixteen characters put at a time.
TEST(TextField, EveryLengthOfTextIsPutAndPadded) {
    std::string text;
    for (int k = 0; k < 300; ++k) text += static_cast<char>('a' + k % 26);
    for (std::size_t width : {std::size_t{1}, std::size_t{8}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                              std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{255}}) {
        for (std::size_t n = 0; n <= 260 && n <= width + 20; ++n) {
            std::string field(width + 2, '#');  // one guard character either side
            put_text(field.data() + 1, width, std::string_view(text).substr(0, n));
            std::string expected = text.substr(0, std::min(n, width));
            expected.resize(width, ' ');
            EXPECT_EQ(field, "#" + expected + "#") << width << " " << n;
        }
    }
    TextField field = std::string_view(text);
    field = field.view().substr(0, 40);  // its own characters, shorter
    EXPECT_EQ(field.view(), text.substr(0, 40) + std::string(215, ' '));
}

TEST(TextField, ShortFieldsFollowTheSameRule) {
    FixedText<3> digits = std::string_view("12345");
    EXPECT_EQ(digits.view(), "123");
    digits = "7";
    EXPECT_EQ(digits.view(), "7  ");
}

}  // namespace
}  // namespace casegen
