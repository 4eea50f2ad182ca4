// JSON text of our own making, read back by the JSON library: every byte
// survives as a string or as base64, and fields of the case input files
// become numbers.
#include "runset/json_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace casegen::json {
namespace {

using Json = nlohmann::json;

TEST(Utf8, WellFormedOnly) {
    struct Case {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"plain", true},        {"\xc3\xa9t\xc3\xa9", true},  {"\xe2\x82\xac", true},   {"\xf0\x9f\x8c\x8a", true},
        {"\xf4\x8f\xbf\xbf", true},                               // U+10FFFF
        {"\xe9", false},         {"\xc3", false},                 // Latin-1, a cut sequence
        {"\xc0\xaf", false},     {"\xe0\x80\xaf", false},         // overlong
        {"\xed\xa0\x80", false},                                  // a surrogate
        {"\xf4\x90\x80\x80", false},                              // above U+10FFFF
        {"\x80", false},         {"\xff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_utf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Strings, EveryByteReadsBack) {
    // Every ASCII byte (NUL and the control characters too) in a string,
    // and every byte value through base64.
    std::string ascii;
    for (int b = 0; b < 128; ++b) ascii += static_cast<char>(b);
    ascii += "\xc3\xa9\xf0\x9f\x8c\x8a";
    std::string out;
    append_text(out, ascii);
    EXPECT_EQ(Json::parse(out).get<std::string>(), ascii);

    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (std::size_t cut = 0; cut < 3; ++cut) {
        const std::string bytes = all.substr(cut);
        out.clear();
        append_text(out, bytes);
        const Json j = Json::parse(out);
        ASSERT_TRUE(j.is_object()) << out;
        EXPECT_EQ(j.size(), 1u);
        const std::string encoded = j["base64"];
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(encoded, base64(bytes));
    }
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("\xff\xfe\xfd"), "//79");
}

TEST(FieldNumbers, AsTheFileShowsThemOrAsText) {
    struct Case {
        const char* field;
        const char* json;
    } cases[] = {
        {"   4.11553", "4.11553"},  {"  -0.50000", "-0.50000"}, {"    .50000", "0.50000"},
        {"   -.50000", "-0.50000"}, {"0.00000", "0.00000"},     {"10", "10"},
        {"1e-45", "1e-45"},         {"**********", "\"**********\""}, {"inf", "\"inf\""},
        // Shapes near a field's that are no numbers stay text.
        {"01.50", "\"01.50\""},   {"1.", "\"1.\""},         {" . ", "\".\""},
        {"-", "\"-\""},           {"", "\"\""},             {"-.", "\"-.\""},
        {"12.5.1", "\"12.5.1\""}, {"-12.5e2", "-12.5e2"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_field_number(out, c.field);
        EXPECT_EQ(out, c.json) << c.field;
        EXPECT_TRUE(Json::accept(out)) << out;
    }
}

}  // namespace
}  // namespace casegen::json
