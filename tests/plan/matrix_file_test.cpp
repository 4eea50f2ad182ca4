// The case matrix file: its numbers, what it reads into the matrix, every
// way it can be wrong, the built-in matrix written in its format, and the
// component list.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <limits>
#include <string>
#include <vector>

#include "plan/decimal_number.hpp"
#include "outdat/record_templates.hpp"
#include "plan/matrix_file.hpp"
#include "support/run_program.hpp"
#include "support/text_lines.hpp"
#include "input/free_form_reader.hpp"
#include "base/text.hpp"

namespace casegen::testing {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The deck reader's value of `text` read into one real.
float deck_real(const std::string& text) {
    LineInput input = LineInput::from_text(text + "\n");
    FreeFormReader reader(input);
    float value = -777.0f;
    reader.read_values({value}, "a real");
    return value;
}

// The components a set of flags names, in flag order.
std::string present(const LConst& f) {
    std::string names;
    for (auto [flag, name] : {std::pair{f.lhull, "hull"}, {f.lkeel, "keel"}, {f.lbulb, "bulb"}, {f.lwing, "wing"},
                              {f.lfrud, "frud"}, {f.lrudr, "rudr"}, {f.lsurf, "surf"}})
        if (flag) names += names.empty() ? name : std::string(" ") + name;
    return names;
}

std::unique_ptr<CaseMatrix> read_matrix(const std::string& text) {
    auto matrix = empty_matrix();
    LineInput input = LineInput::from_text(text, "m.csv");
    read_matrix_file(input, *matrix, records::condition);
    return matrix;
}

std::string matrix_failure(const std::string& text) {
    return failure_of([&] { read_matrix(text); });
}

const std::string header = "heel,set,speed,yaw,dkeel,drudr\n";

TEST(DecimalNumber, ReadsTheDecimalFormsExactlyAsTheDeckDoes) {
    // Beside the plain forms: a value that rounds differently when rounded
    // straight to single precision (1 + 2^-24, a hair above, goes to double
    // first and then ties to even), the edges of single precision, and
    // values that underflow.
    const char* texts[] = {"12", "-2.5", ".5", "5.", "+3", "1e1", "1E+2", "2.5e-3", "-0", "0.1",
                           "0.514441", "007.250", "1.0000000596046447753906250001",
                           "3.4028235e38", "3.40282356e38", "-3.4028235e38", "1.4e-45", "1e-50",
                           "123456789", "1000000000000000000000000000000000000.5"};
    for (const char* text : texts) {
        float value = -777.0f;
        ASSERT_EQ(read_decimal(text, value), DecimalRead::ok) << text;
        EXPECT_EQ(bits(value), bits(deck_real(text))) << text;
    }
    // 2^24 + 1 lies half-way between two floats: written with powers of
    // ten, any inexact step on the way to double tips it to a neighbour.
    for (int k = 1; k <= 22; ++k) {
        for (const std::string& text : {"16777217" + std::string(static_cast<std::size_t>(k), '0') + "e-" +
                                            std::to_string(k),
                                        "0." + std::string(static_cast<std::size_t>(k), '0') + "16777217e" +
                                            std::to_string(k + 8)}) {
            float value = -777.0f;
            ASSERT_EQ(read_decimal(text, value), DecimalRead::ok) << text;
            EXPECT_EQ(value, 16777216.0f) << text;
        }
    }

    // Generated numbers of up to 24 digits and exponents to +-40, within
    // and beyond the range that a double multiplication converts exactly.
    std::uint64_t seed = 12345;
    auto next = [&seed](std::uint64_t n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % n;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string text = next(4) == 0 ? "-" : "";
        const std::uint64_t digits = 1 + next(24);
        const std::uint64_t point = next(digits + 1);
        for (std::uint64_t d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + next(10));
        }
        if (next(2) == 0) text += "e" + std::to_string(static_cast<int>(next(81)) - 40);
        float value = -777.0f;
        if (read_decimal(text, value) == DecimalRead::too_large) {
            // The deck refuses what overflows single precision too.
            ASSERT_NE(failure_of([&] { deck_real(text); }), "<no failure>") << text;
            continue;
        }
        ASSERT_EQ(bits(value), bits(deck_real(text))) << text;
    }

    float v = 0.0f;
    read_decimal("1.0000000596046447753906250001", v);
    EXPECT_EQ(v, 1.0f);
    read_decimal("-0", v);
    EXPECT_EQ(bits(v), 0x80000000U);
    read_decimal("3.40282356e38", v);
    EXPECT_EQ(v, std::numeric_limits<float>::max());
}

TEST(DecimalNumber, RefusesEverythingElse) {
    const char* not_numbers[] = {"", " 1", "1 ", "0x10", "inf", "-inf", "nan", "12,5", "1e", "1e+",
                                 "e5", ".", "-", "+", "1.2.3", "1d2", "2-3", "1,", "T", "--1",
                                 "1e5.0", "upright"};
    for (const char* text : not_numbers) {
        float value = -777.0f;
        EXPECT_EQ(read_decimal(text, value), DecimalRead::not_a_number) << text;
        EXPECT_EQ(value, -777.0f) << text;
    }
    // From half-way between the largest float and 2^128 on, the value rounds
    // to infinity.
    for (const char* text : {"3.4028235677973366e38", "1e39", "-1e39", "1e999999999999"}) {
        float value = -777.0f;
        EXPECT_EQ(read_decimal(text, value), DecimalRead::too_large) << text;
    }
}

TEST(DecimalNumber, ShortestTextIsReadable) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {10.0f, "10"},
        {7.25f, "7.25"},
        {-2.5f, "-2.5"},
        {0.1f, "0.1"},
        {0.514441f, "0.514441"},
        {123456789.0f, "123456790"},
        {1e15f, "1000000000000000"},
        {1e16f, "1e16"},
        {0.000001f, "0.000001"},
        {0.0000001f, "1e-7"},
        {1.25e-7f, "1.25e-7"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortest_decimal(c.value), c.text) << c.text;
}

TEST(DecimalNumber, ShortestTextReadsBackToTheSameBits) {
    // A sweep through every binade, with and without the sign.
    for (std::uint32_t b = 0; b < 0x7f800000U; b += 0x7f800000U / 20011U) {
        for (std::uint32_t sign : {0U, 0x80000000U}) {
            const float value = std::bit_cast<float>(b | sign);
            const std::string text = shortest_decimal(value);
            float back = 0.0f;
            ASSERT_EQ(read_decimal(text, back), DecimalRead::ok) << text;
            ASSERT_EQ(bits(back), bits(value)) << text;
            // Never more significant digits than a float needs.
            std::string digits;
            for (char c : text.substr(0, text.find('e')))
                if (c >= '0' && c <= '9') digits += c;
            digits.erase(0, digits.find_first_not_of('0'));
            digits.erase(digits.find_last_not_of('0') + 1);
            ASSERT_LE(digits.size(), 9u) << text;
        }
    }
}

// Most values take the F fields' integer path: it must give the exact
// digits' text for every float, above all about the path's edges (0.0001,
// 2^24, eight decimals) and for the decimal values a matrix holds.
TEST(DecimalNumber, IntegerPathGivesTheExactDigitsText) {
    auto same = [](float value) {
        ASSERT_EQ(shortest_decimal(value), shortest_decimal_exact(value)) << bits(value);
        ASSERT_EQ(shortest_decimal(-value), shortest_decimal_exact(-value)) << bits(value);
    };
    // Every float of a stride through the path's range and beyond it.
    for (std::uint32_t b = bits(0.00005f); b < bits(3.0e7f); b += 4099U) same(std::bit_cast<float>(b));
    // Every float around the edges.
    for (const float edge : {0.0001f, 16777216.0f, 1.0f, 10.0f, 0.001f})
        for (std::int32_t k = -3000; k <= 3000; ++k) same(std::bit_cast<float>(bits(edge) + static_cast<std::uint32_t>(k)));
    // Hundredths and thousandths as a matrix writes them.
    for (std::int32_t k = 0; k <= 200000; ++k) {
        float value = 0.0f;
        ASSERT_EQ(read_decimal(std::to_string(k / 1000) + "." + std::to_string(1000 + k % 1000).substr(1), value),
                  DecimalRead::ok);
        same(value);
    }
}

TEST(MatrixFile, ReadsGroupsSetsAndUprightSpeeds) {
    // Comments, blank lines, CR LF line ends, blanks and quotes around
    // fields; groups in the order their heel first appears, interleaved
    // lines, and upright speeds anywhere.
    auto m = read_matrix(
        "# study C\r\n"
        "\r\n"
        "  heel , set,speed,yaw,dkeel,drudr\r\n"
        "12.5,1,0,0,0,0\r\n"
        "   # a comment after blanks\n"
        "\t\n"
        "upright,,6,,,\n"
        "5,2,8,1.5,-2,3\n"
        "5,1,0,0,0,0\n"
        "12.5, 1 , 9 ,0,0,0\n"
        "upright, ,\"7.5\",\"\",,\n"
        "5,2,1e1,-1.5,2,-3\n"
        "5,1,4,.5,0,0");
    EXPECT_EQ(m->nku, 2);
    EXPECT_EQ(m->spdku[0], 6.0f);
    EXPECT_EQ(m->spdku[1], 7.5f);
    EXPECT_EQ(m->heelg[0], 12.5f);
    EXPECT_EQ(m->heelg[1], 5.0f);
    EXPECT_EQ(m->nset[0], 1);
    EXPECT_EQ(m->nset[1], 2);
    EXPECT_EQ(m->nset[2], 0);
    EXPECT_EQ(m->ncond(1, 1), 2);
    EXPECT_EQ(m->ncond(1, 2), 2);
    EXPECT_EQ(m->ncond(2, 2), 2);
    EXPECT_EQ(m->speedm(2, 1, 1), 9.0f);
    EXPECT_EQ(m->speedm(1, 2, 2), 8.0f);
    EXPECT_EQ(m->yawm(1, 2, 2), 1.5f);
    EXPECT_EQ(m->dkeelm(1, 2, 2), -2.0f);
    EXPECT_EQ(m->drudrm(1, 2, 2), 3.0f);
    EXPECT_EQ(m->speedm(2, 2, 2), 10.0f);
    EXPECT_EQ(m->drudrm(2, 2, 2), -3.0f);
    EXPECT_EQ(m->speedm(2, 1, 2), 4.0f);
    EXPECT_EQ(m->yawm(2, 1, 2), 0.5f);

    // Written back: upright speeds first, then group by group, set by set.
    EXPECT_EQ(format_matrix(*m),
              "heel,set,speed,yaw,dkeel,drudr\n"
              "upright,,6,,,\n"
              "upright,,7.5,,,\n"
              "12.5,1,0,0,0,0\n"
              "12.5,1,9,0,0,0\n"
              "5,1,0,0,0,0\n"
              "5,1,4,0.5,0,0\n"
              "5,2,8,1.5,-2,3\n"
              "5,2,10,-1.5,2,-3\n");
}

// A matrix without runs would write a job list without runs.
TEST(MatrixFile, HeaderAloneHasNoRuns) {
    const char* no_runs = "no runs: no condition or upright line follows the header line";
    EXPECT_EQ(matrix_failure("heel,set,speed,yaw,dkeel,drudr"), std::string("m.csv:1: ") + no_runs);
    EXPECT_EQ(matrix_failure("# study\n" + header + "# none yet\n\n,,,,,,\n"), std::string("m.csv:2: ") + no_runs);
}

// What a spreadsheet saves as CSV reads as the plain file does: a UTF-8
// byte order mark, rows of empty cells, empty cells after the last column,
// quoted texts, and the semicolon form of a locale with decimal commas.
TEST(MatrixFile, SpreadsheetFormsReadAsThePlainFile) {
    const std::string plain = header + "upright,,6,,,\n12.5,1,7.25,0,-1.5,2\n12.5,2,8,0.5,0,0\n";
    const std::string expected = format_matrix(*read_matrix(plain));
    struct Case {
        const char* label;
        std::string file;
    };
    const Case cases[] = {
        {"byte order mark", "\xef\xbb\xbf" + plain},
        {"byte order mark, CR LF, quoted texts",
         "\xef\xbb\xbf\"heel\",\"set\",\"speed\",\"yaw\",\"dkeel\",\"drudr\"\r\n\"upright\",\"\",6,,,\r\n"
         "12.5,1,7.25,0,-1.5,2\r\n12.5,2,8,0.5,0,0\r\n"},
        {"rows of empty cells", ",,,,,\n" + header + ",,,,,\nupright,,6,,,\n , ,,\"\",,\n12.5,1,7.25,0,-1.5,2\n"
                                "12.5,2,8,0.5,0,0\n,,,,,,,,\n"},
        {"empty cells after the last column",
         "heel,set,speed,yaw,dkeel,drudr,,\nupright,,6,,,,,\n12.5,1,7.25,0,-1.5,2,\n12.5,2,8,0.5,0,0, ,\"\"\n"},
        {"semicolons and decimal commas",
         "heel;set;speed;yaw;dkeel;drudr\nupright;;6;;;\n12,5;1;7,25;0;-1,5;2\n12.5;2;8;0,5;0;0\n"},
        {"semicolons, quotes, empty rows and cells",
         "\xef\xbb\xbf;;;;;\r\n\"heel\";\"set\";\"speed\";\"yaw\";\"dkeel\";\"drudr\";;\r\nupright;;6;;;;\r\n"
         ";;;;;;;\r\n\"12,5\";1;\"7,25\";0;-1,5;2;;\r\n12,5;2;8;,5;0;0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string failure = failure_of([&] { read_matrix(c.file); });
        EXPECT_EQ(failure, "<no failure>");
        if (failure == "<no failure>") {
            EXPECT_EQ(format_matrix(*read_matrix(c.file)), expected);
        }
    }
}

// A line already read to its newline is judged from the buffer; one that is
// not (here: a file read a byte at a time) byte by byte. Blanks, carriage
// returns and comments come to the same either way.
TEST(MatrixFile, LinesReadWholeOrByteByByteComeToTheSame) {
    auto outcome = [](const std::string& text, bool byte_by_byte) {
        std::string result;
        const std::string failure = failure_of([&] {
            auto matrix = empty_matrix();
            std::size_t at = 0;
            LineInput input = byte_by_byte ? LineInput(
                                                 [&text, &at](char* out, std::size_t) -> std::ptrdiff_t {
                                                     if (at == text.size()) return 0;
                                                     *out = text[at++];
                                                     return 1;
                                                 },
                                                 "m.csv")
                                           : LineInput::from_text(text, "m.csv");
            read_matrix_file(input, *matrix, records::condition);
            result = format_matrix(*matrix);
        });
        return failure == "<no failure>" ? result : failure;
    };
    const std::string conditions[] = {
        "10,1,5,0,0,0\n",
        "  \r\n10,1,5,0,0,0\n",
        "\t# comment\r\n10,1,5,0,0,0\r\n",
        " \r\r\n10,1,5,0,0,0\n",
        "\r\n\n\r\r\n10,1,5,0,0,0\n",
        "10,1,5,0,0,0\r\r\n",
        "10,1,5,0,0,0 \t\r\n",
        "#\n10,1,5,0,0,0",
        "10,1,5,0,0,0\r",
        "10,1,5,0,0,0\n10,2,5,0,0,0\r",
        "10,1,5,0,0,0\r\r\r\n",  // a carriage return left in the last field
        "\r10,1,5,0,0,0\n",        // and in the first
        "10,1,5,0,\r0,0\n",
        "10,1,5,0,0,0\n \r \r\n",
        "10,1,5,0,0,0\n" + std::string(70000, ' ') + "\n",  // blanks longer than a line may be
        "10,1,5,0,0,0\n" + std::string(70000, '1') + "\n",
        "10,1,5,0,0,0\n#" + std::string(70000, '1') + "\n",  // comments longer than a line may be
        "\" #" + std::string(70000, '1') + "\",,\n10,1,5,0,0,0\n",
    };
    for (const std::string& lines : conditions) {
        for (const std::string& head : {header, std::string("heel,set,speed,yaw,dkeel,drudr\r\n"), " \r\n#\r\n" + header}) {
            const std::string text = head + lines;
            SCOPED_TRACE(quoted(text, 80));
            EXPECT_EQ(outcome(text, false), outcome(text, true));
        }
    }
    EXPECT_EQ(outcome(header + "10,1,5,0,0,0\r\r\r\n", false), "m.csv:2: drudr \"0\\x0d\": not a number");
}

// A value that fits its field on one line, or a heel whose tag fits, does
// not make the next line's value in that column fit.
TEST(MatrixFile, AValueTooWideFailsAfterOneThatFitted) {
    const std::string failure = matrix_failure(header + "10,1,5,9999,0,0\n10,1,6,10000,0,0\n");
    EXPECT_NE(failure.find("m.csv:3: "), std::string::npos) << failure;
    EXPECT_NE(failure.find("too wide for its field"), std::string::npos) << failure;
    const std::string heel = matrix_failure(header + "10,1,5,0,0,0\n99.5,1,5,0,0,0\n");
    EXPECT_NE(heel.find("m.csv:3: "), std::string::npos) << heel;
    EXPECT_NE(heel.find("run names hold heels from 0 to 99 degrees"), std::string::npos) << heel;
}

// A line of six plain numbers is read in one pass; the same line with its
// first cell in quotes goes the general way. Both give the same
// matrix, or the same diagnostic.
TEST(MatrixFile, PlainLinesReadAsTheGeneralPathReadsThem) {
    auto outcome = [](const std::string& text) {
        std::string formatted;
        const std::string failure = failure_of([&] { formatted = format_matrix(*read_matrix(text)); });
        return failure == "<no failure>" ? formatted : failure;
    };
    const char* lines[] = {
        "10,1,5,0,0,0",
        " 10 , 1 ,\t5, 0 ,0 , 0 \t",
        "+10,1,5,-0,0.,.5",
        "-0.0,1,0,-1.25,3,7",
        "10,1,5,0.123456789012345,0,0",
        "10,1,5,0.1234567890123456,0,0",
        "10,1,5,1e1,0,0",
        "10,0,5,0,0,0",
        "10,1.5,5,0,0,0",
        "10,101,5,0,0,0",
        "100,1,5,0,0,0",
        "99.4,1,5,0,0,0",
        "99.5,1,5,0,0,0",
        "10,1,100.5,0,0,0",
        "10,1,99.94,0,0,0",
        "10,1,5,1234567,0,0",
        "10,1,5,0,0,-999.99999",
        "10,1,5,0,0,0\n10,1,5,1,1,1",
        "10,1,5,0,0,0\n10,1,5.04,0,0,0",
        "10,1,5,0,0,0\n10,3,5,0,0,0",
        "10,1,5,0,0,0\n10.2,1,5,0,0,0",
        "10,1,5,0,0,0\n10.6,1,5,0,0,0",
        "10,1,5,0,0,0\nupright,,5,,,",
        "10,1,5,0,0,0\n10,1,6,0,0,0 0",
        "10,1,5,0,0,0\n10,1,6,0,0,",
        "10,1,5,0,0,0\n10,1,6,0,0,0,,",
        // Texts repeated from the line before, in the same column and in others.
        "10,1,5,1,2,3\n10,1,6,3,2,1\n10,2,5,1,2,3\n10,1,7,1,2,3",
        "10,1,5,0.5,0,0\n10,1,6,.5,0,0\n10,1,7,+0.5,0,0\n10,1,8,0.5,0,0",
        "10,1,5,9999,0,0\n10,1,6,10000,0,0",
        "10,1,5,1,0,0\n10,1,6,1e,0,0",
        // Separators on either side of the 16th byte; lines of 32 and 33 bytes.
        "10,1,5,0.123456,0,0",
        "10,1,5,0.1234567,0,0",
        "10,1,5,0.12345678,0,0",
        "10,1,5,0.123456789012345,0,0.125",
        "10,1,5,0.123456789012345,0,0.1250",
        "10,1,5,0.1234567,12.5,33.25",
        // Too few separators, two in a row, a blank inside a short line;
        // and lines followed by the separators and blanks of the next.
        "10,1,5,0,0",
        "10,1,5,0,0\n10,1,5,0,0,0\n10,1,6,0,0,0",
        "10,1,5,0,0,0\n 10,1,6,0,0,0 \n10,1,7,0,0,0",
        "10,,5,0,0,0",
        "10,1,5,0\t,0,0",
    };
    for (const char separator : {',', ';'}) {
        for (const char* line : lines) {
            std::string plain(line);
            std::replace(plain.begin(), plain.end(), ',', separator);
            std::string general;
            for (std::size_t from = 0; from <= plain.size();) {
                const std::size_t to = std::min(plain.find('\n', from), plain.size());
                const std::string each = plain.substr(from, to - from);
                // The quotes go round the first cell's text, inside its blanks.
                const std::size_t first_end = each.find(separator);
                const std::size_t begin = each.find_first_not_of(" \t");
                const std::size_t end = each.find_last_not_of(" \t", first_end - 1) + 1;
                general += each.substr(0, begin) + '"' + each.substr(begin, end - begin) + '"' + each.substr(end) + "\n";
                from = to + 1;
            }
            std::string head = header;
            std::replace(head.begin(), head.end(), ',', separator);
            SCOPED_TRACE(quoted(plain, 80));
            EXPECT_EQ(outcome(head + plain + "\n"), outcome(head + general));
        }
    }
    // The checks see the plain line's own fields.
    EXPECT_EQ(outcome(header + "100,1,5,0,0,0\n"),
              "m.csv:2: heel \"100\": run names hold heels from 0 to 99 degrees, to the nearest whole degree");
}

// The matrix file refuses what the case input file would hold as asterisks
// (its condition record is "(7f10.5)"); the edge is where the rendered
// value, not the text, stops fitting.
TEST(MatrixFile, ValuesTheirFieldCannotHoldAreRefused) {
    EXPECT_EQ(read_matrix(header + "10,1,8,9999.999,-999.9999,0.000001\n")->yawm(1, 1, 1), 9999.999f);
    struct Case {
        const char* line;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"10,1,5,1e30,0,0", "yaw \"1e30\""},
        {"10,1,5,0,-123456,0", "dkeel \"-123456\""},
        {"10,1,5,0,0,9999.999995", "drudr \"9999.999995\""},
        {"10,1,5,0,0,9999.99999", "drudr \"9999.99999\""},
        {"10,1,5,-999.99999,0,0", "yaw \"-999.99999\""},
        {"10,1,5,0,1e5,0", "dkeel \"1e5\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matrix_failure(header + "10,1,0,0,0,0\n" + c.line + "\n"),
                  std::string("m.csv:3: ") + c.diagnostic +
                      ": too wide for its field in the case input file, which would hold it as \"**********\"");
    }
}

TEST(MatrixFile, BuiltInMatrixRoundTrips) {
    auto built_in = built_in_matrix();
    const std::string text = format_matrix(*built_in);
    EXPECT_EQ(split_lines(text).size(), 55u);
    auto back = read_matrix(text);
    EXPECT_EQ(back->nku, 0);
    for (std::int32_t g = 1; g <= CaseMatrix::maxgroup; ++g) {
        EXPECT_EQ(back->nset[g - 1], built_in->nset[g - 1]);
        EXPECT_EQ(bits(back->heelg[g - 1]), bits(built_in->heelg[g - 1]));
        for (std::int32_t s = 1; s <= built_in->nset[g - 1]; ++s) {
            ASSERT_EQ(back->ncond(s, g), built_in->ncond(s, g));
            for (std::int32_t c = 1; c <= built_in->ncond(s, g); ++c) {
                EXPECT_EQ(bits(back->speedm(c, s, g)), bits(built_in->speedm(c, s, g)));
                EXPECT_EQ(bits(back->yawm(c, s, g)), bits(built_in->yawm(c, s, g)));
                EXPECT_EQ(bits(back->dkeelm(c, s, g)), bits(built_in->dkeelm(c, s, g)));
                EXPECT_EQ(bits(back->drudrm(c, s, g)), bits(built_in->drudrm(c, s, g)));
            }
        }
    }
}

TEST(MatrixFile, OddValuesRoundTrip) {
    const std::string text = header +
                             "upright,,0.1,,,\n"
                             "upright,,99.94,,,\n"
                             "0.3,1,-0.04,-0,1e-45,9999.999\n"
                             "0.3,1,7.25,1.1754944e-38,-1.5e-7,-999.9999\n"
                             "99.4999,1,0,0.1,0.2,0.30000004\n";
    EXPECT_EQ(format_matrix(*read_matrix(text)), text);
}

// Lines that make a file of `n` lines from a pattern, numbered from `first`.
std::string numbered_lines(int n, const std::function<std::string(int)>& line) {
    std::string out;
    for (int k = 0; k < n; ++k) out += line(k);
    return out;
}

TEST(MatrixFile, LimitsAreTheMatrixCapacity) {
    // Exactly at each limit the file reads.
    const std::string groups = numbered_lines(25, [](int k) { return std::to_string(k * 4) + ",1,8,0,0,0\n"; });
    const std::string sets = numbered_lines(100, [](int k) { return "10," + std::to_string(k + 1) + ",8,0,0,0\n"; });
    const std::string conditions =
        numbered_lines(100, [](int k) { return "10,1," + std::to_string(k) + ".5,0,0,0\n"; });
    const std::string upright = numbered_lines(100, [](int k) { return "upright,," + std::to_string(k) + ",,,\n"; });
    EXPECT_EQ(read_matrix(header + groups)->nset[24], 1);
    EXPECT_EQ(read_matrix(header + sets)->nset[0], 100);
    EXPECT_EQ(read_matrix(header + conditions)->ncond(1, 1), 100);
    EXPECT_EQ(read_matrix(header + upright)->nku, 100);

    // One more fails on the line that crosses the limit.
    EXPECT_EQ(matrix_failure(header + groups + "1,1,8,0,0,0\n"), "m.csv:27: more than 25 groups (a 26th heel)");
    EXPECT_EQ(matrix_failure(header + sets + "10,101,8,0,0,0\n"),
              "m.csv:102: set \"101\": more than 100 sets at heel 10");
    EXPECT_EQ(matrix_failure(header + "10,100000000000,8,0,0,0\n"),
              "m.csv:2: set \"100000000000\": more than 100 sets at heel 10");
    EXPECT_EQ(matrix_failure(header + conditions + "10,1,99.9,0,0,0\n"),
              "m.csv:102: more than 100 conditions in set 1 at heel 10");
    EXPECT_EQ(matrix_failure(header + upright + "upright,,99.9,,,\n"), "m.csv:102: more than 100 upright speeds");
}

TEST(MatrixFile, BadFilesNameTheLineAndTheField) {
    struct Case {
        std::string file;
        const char* diagnostic;
    };
    const std::string long_line(65537, '1');
    const Case cases[] = {
        // The header.
        {"", "m.csv:1: end of file before the header line heel,set,speed,yaw,dkeel,drudr"},
        {"# only a comment\n\n", "m.csv:3: end of file before the header line heel,set,speed,yaw,dkeel,drudr"},
        {"heel,set,speed,yaw,dkeel\n",
         "m.csv:1: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with semicolons), not "
         "\"heel,set,speed,yaw,dkeel\""},
        {"10,1,8,0,0,0\n", "m.csv:1: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with semicolons), not "
         "\"10,1,8,0,0,0\""},
        {"heel;set;speed,yaw,dkeel,drudr\n",
         "m.csv:1: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with semicolons), not "
         "\"heel;set;speed,yaw,dkeel,drudr\""},
        {",,,,,\n;;;\n,;\n", "m.csv:3: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with "
                               "semicolons), not \",;\""},
        // UTF-16, with a byte order mark either way round, or without one.
        {std::string("\xff\xfeh\0e\0e\0l\0", 10),
         "m.csv:1: the file is UTF-16 text; save it as CSV in UTF-8 (or ASCII) instead"},
        {std::string("\xfe\xff\0h\0e\0e\0l", 10),
         "m.csv:1: the file is UTF-16 text; save it as CSV in UTF-8 (or ASCII) instead"},
        {std::string("#\0 \0c\0\n\0h\0e\0e\0l\0", 16),
         "m.csv:2: the file is UTF-16 text; save it as CSV in UTF-8 (or ASCII) instead"},
        {"Heel,set,speed,yaw,dkeel,drudr\n",
         "m.csv:1: the header line must be heel,set,speed,yaw,dkeel,drudr (or the same with semicolons), not "
         "\"Heel,set,speed,yaw,dkeel,drudr\""},
        // A spreadsheet's own file is a zip archive: PK, 3, 4.
        {std::string("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 14),
         "m.csv:1: the file is a spreadsheet file (such as .xlsx or .ods), not text: save it as CSV"},
        // pandas' to_csv writes the frame's index as a first column.
        {",heel,set,speed,yaw,dkeel,drudr\n0,10,1,8,0,0,0\n",
         "m.csv:1: the header line has a column before heel,set,speed,yaw,dkeel,drudr, an index column as pandas "
         "writes one unless to_csv is given index=False: save the file without it"},
        {"Unnamed: 0;heel;set;speed;yaw;dkeel;drudr\n",
         "m.csv:1: the header line has a column before heel,set,speed,yaw,dkeel,drudr, an index column as pandas "
         "writes one unless to_csv is given index=False: save the file without it"},
        // The shape of a line.
        {header + "10,1,8,0,0\n", "m.csv:2: 5 fields where a line holds 6: heel,set,speed,yaw,dkeel,drudr"},
        {header + "10,1,12,5,0,0,0\n", "m.csv:2: 7 fields where a line holds 6: heel,set,speed,yaw,dkeel,drudr"},
        {header + "\n10\n", "m.csv:3: 1 field where a line holds 6: heel,set,speed,yaw,dkeel,drudr"},
        {header + "10,1,\"12,0,0,0\n", "m.csv:2: speed: the closing quote is missing"},
        {header + "10,1,\"12\" x,0,0,0\n", "m.csv:2: speed: text after the closing quote"},
        {header + "10,1,8,0,0,0,\"\n", "m.csv:2: field 7: the closing quote is missing"},
        {header + long_line + "\n", "m.csv:2: line longer than 65536 characters"},
        // Numbers.
        {header + "10,1,\"12,5\",0,0,0\n", "m.csv:2: speed \"12,5\": not a number"},
        {header + "\xef\xbb\xbf" "10,1,8,0,0,0\n", "m.csv:2: heel \"\\xef\\xbb\\xbf10\": not a number, nor the word upright"},
        {"heel;set;speed;yaw;dkeel;drudr\n10;1;8;1.000,5;0;0\n",
         "m.csv:2: yaw \"1.000,5\": not a number: a decimal comma and a point in one number"},
        {"heel;set;speed;yaw;dkeel;drudr\n10;1;8;1,000,5;0;0\n", "m.csv:2: yaw \"1,000,5\": not a number"},
        {"heel;set;speed;yaw;dkeel;drudr\n10,1,8,0,0,0\n",
         "m.csv:2: 1 field where a line holds 6: heel,set,speed,yaw,dkeel,drudr"},
        {header + "10,1,0x10,0,0,0\n", "m.csv:2: speed \"0x10\": not a number"},
        {header + "10,1,8,inf,0,0\n", "m.csv:2: yaw \"inf\": not a number"},
        {header + "10,1,8,0,nan,0\n", "m.csv:2: dkeel \"nan\": not a number"},
        {header + "10,1,8,0,1e39,0\n", "m.csv:2: dkeel \"1e39\": too large for single precision"},
        {header + "10,1,8,0,0,\n", "m.csv:2: drudr \"\": a number is needed"},
        {header + "10,1,8,0,0, \"\" \r\n", "m.csv:2: drudr \"\": a number is needed"},
        {header + "10,1,8\r5,0,0,0\n", "m.csv:2: speed \"8\\x0d5\": not a number"},
        {header + ",1,8,0,0,0\n", "m.csv:2: heel \"\": a number is needed"},
        {header + "Upright,,6,,,\n", "m.csv:2: heel \"Upright\": not a number, nor the word upright"},
        {header + "ten,1,8,0,0,0\n", "m.csv:2: heel \"ten\": not a number, nor the word upright"},
        // Sets.
        {header + "10,0,8,0,0,0\n", "m.csv:2: set \"0\": not a whole number of 1 or more"},
        {header + "10,2.5,8,0,0,0\n", "m.csv:2: set \"2.5\": not a whole number of 1 or more"},
        {header + "10,-1,8,0,0,0\n", "m.csv:2: set \"-1\": not a whole number of 1 or more"},
        {header + "10,1,8,0,0,0\n10,3,8,0,0,0\n", "m.csv:3: set 3 at heel 10 comes without set 2"},
        {header + "10,2,8,0,0,0\n", "m.csv:2: set 2 at heel 10 comes without set 1"},
        {header + "10,4,8,0,0,0\n10,3,8,0,0,0\n10,1,8,0,0,0\n", "m.csv:2: set 4 at heel 10 comes without set 2"},
        // Upright lines.
        {header + "upright,1,6,,,\n", "m.csv:2: set \"1\": must be empty on an upright line"},
        {header + "upright,,6,,,0\n", "m.csv:2: drudr \"0\": must be empty on an upright line"},
        {header + "upright,,,,,\n", "m.csv:2: speed \"\": a number is needed"},
        // Names that would not work.
        {header + "99.5,1,8,0,0,0\n",
         "m.csv:2: heel \"99.5\": run names hold heels from 0 to 99 degrees, to the nearest whole degree"},
        {header + "-0.5,1,8,0,0,0\n",
         "m.csv:2: heel \"-0.5\": run names hold heels from 0 to 99 degrees, to the nearest whole degree"},
        {header + "10,1,99.96,0,0,0\n",
         "m.csv:2: speed \"99.96\": run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        {header + "10,1,-0.05,0,0,0\n",
         "m.csv:2: speed \"-0.05\": run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        {header + "upright,,100,,,\n",
         "m.csv:2: speed \"100\": run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot"},
        {header + "10,1,8,0,0,0\n20,1,8,0,0,0\n\n9.5,1,8,0,0,0\n",
         "m.csv:5: heel \"9.5\": heel tag 10 is already that of heel 10 on line 2"},
        {header + "10,1,8,0,0,0\n10,1,9,0,0,0\n10,1,8.04,0,0,0\n",
         "m.csv:4: speed \"8.04\": condition name r10080a00 is already that of line 2; a name holds the speed to a "
         "tenth of a knot"},
        {header + "10,2,8,0,0,0\n10,1,8,0,0,0\n10,2,7.95,2,2,2\n",
         "m.csv:4: speed \"7.95\": condition name r10080r01 is already that of line 2; the conditions of a set are "
         "named by their speeds alone: each yaw, dkeel and drudr needs a set of its own"},
        // A yaw sweep at one speed in one set: each yaw needs its own set.
        {header + "10,1,8,0,0,0\n10,1,8,2,0,0\n10,1,8,4,0,0\n",
         "m.csv:3: speed \"8\": condition name r10080a00 is already that of line 2; the conditions of a set are "
         "named by their speeds alone: each yaw needs a set of its own"},
        {header + "10,1,8,0,0,0\n10,1,8,0,5,0\n",
         "m.csv:3: speed \"8\": condition name r10080a00 is already that of line 2; the conditions of a set are "
         "named by their speeds alone: each dkeel needs a set of its own"},
        {header + "10,1,8,0,0,0\n10,1,8,0,0,0\n",
         "m.csv:3: speed \"8\": condition name r10080a00 is already that of line 2; is the line there twice?"},
        {header + "upright,,6,,,\nupright,,6.04,,,\n",
         "m.csv:3: speed \"6.04\": condition name ku060 is already that of line 2; a name holds the speed to a tenth "
         "of a knot"},
        {header + "upright,,6,,,\nupright,,6,,,\n",
         "m.csv:3: speed \"6\": condition name ku060 is already that of line 2; is the line there twice?"},
    };
    for (const Case& c : cases) EXPECT_EQ(matrix_failure(c.file), c.diagnostic) << c.file.substr(0, 200);
}

TEST(ComponentList, NamesTheComponentsPresent) {
    struct Case {
        const char* list;
        LConst flags;
    };
    const Case cases[] = {
        {"hull,keel,bulb,wing,rudr,surf", {true, true, true, true, false, true, true}},
        {"frud,keel", {false, true, false, false, true, false, false}},
        {"surf", {false, false, false, false, false, false, true}},
        {" hull , wing", {true, false, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        LConst flags{true, true, true, true, true, true, true};
        std::string error;
        ASSERT_TRUE(parse_components(c.list, flags, error)) << c.list << ": " << error;
        EXPECT_EQ(present(flags), present(c.flags)) << c.list;
    }
}

TEST(ComponentList, RefusesOtherNamesAndLeavesTheFlags) {
    struct Case {
        const char* list;
        const char* error;
    };
    const Case cases[] = {
        {"", "empty component name in \"\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"},
        {"hull,,keel", "empty component name in \"hull,,keel\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"},
        {"hull,", "empty component name in \"hull,\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"},
        {"hull,Keel", "unknown component \"Keel\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"},
        {"rudder", "unknown component \"rudder\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"},
        {"keel,hull,keel", "component \"keel\" named twice"},
    };
    for (const Case& c : cases) {
        LConst flags{true, false, true, false, true, false, true};
        std::string error;
        EXPECT_FALSE(parse_components(c.list, flags, error)) << c.list;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(present(flags), "hull bulb frud surf") << c.list;
    }
}

}  // namespace
}  // namespace casegen::testing
