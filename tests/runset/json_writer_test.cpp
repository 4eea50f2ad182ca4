// JSON text of our own making, read back by the JSON library: the layout of
// inline and block containers, every byte as a string or as base64, and the
// fields of the case input files as numbers.
#include "runset/json_text.hpp"
#include "runset/json_writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <functional>
#include <string>

namespace casegen::json {
using casegen::JsonWriter;
namespace {

using Json = nlohmann::json;

// These tests run the UTF-8 check, base64 and the streaming JSON writer, and compare what comes
// out with text written by hand or parsed back by nlohmann::json. The writer tests go through
// written(), which builds a fresh JsonWriter on a sink that appends to a string, lets a callback
// put one top-level value and calls finish() before handing the string back. The expected text of
// a writer test that compares it directly therefore ends in a newline after the value.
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

// One value written alone: the text a top-level value comes to.
std::string written(const std::function<void(JsonWriter&)>& write) {
    // Declared before the writer because the sink holds a reference to it. The sink appends, since
    // one value may arrive in several pieces.
    std::string text;
    JsonWriter json([&text](std::string_view piece) { text += piece; });
    write(json);
    json.finish();
    return text;
}

TEST(JsonWriter, InlineAndBlockContainersNestAsTheRecordLaysThemOut) {
    using Layout = JsonWriter::Layout;
    const std::string text = written([](JsonWriter& json) {
        json.begin_object(Layout::block);
        json.key("files");
        json.begin_array(Layout::block);
        // An empty block array closes on its own line as [], with no line break between the
        // brackets.
        json.end_array();
        json.key("runs");
        json.begin_array(Layout::block);
        for (const char* name : {"r00a00", "w00a00"}) {
            json.begin_object(Layout::inline_);
            json.key("name");
            json.string(name);
            json.key("list");
            json.begin_array(Layout::inline_);
            // The lowest 64-bit integer has to be spelled as a subtraction: 9223372036854775808
            // alone does not fit a signed 64-bit literal.
            json.integer(-9223372036854775807 - 1);
            json.null();
            json.boolean(true);
            json.end_array();
            json.key("conditions");
            // A block array inside an inline object: its elements take lines of their own, two
            // columns deeper than the line the object starts on (6 against 4), and the closing ]}
            // returns to column 4.
            json.begin_array(Layout::block);
            json.begin_object(Layout::inline_);
            json.key("knots");
            json.field_number("     .5");
            json.end_object();
            json.integer(7);
            json.end_array();
            json.end_object();
        }
        json.end_array();
        json.end_object();
    });
    EXPECT_EQ(text, R"({
  "files": [],
  "runs": [
    {"name": "r00a00", "list": [-9223372036854775808, null, true], "conditions": [
      {"knots": 0.5},
      7
    ]},
    {"name": "w00a00", "list": [-9223372036854775808, null, true], "conditions": [
      {"knots": 0.5},
      7
    ]}
  ]
}
)");
    EXPECT_TRUE(Json::accept(text));
}

TEST(Strings, EveryByteReadsBack) {
    // Every ASCII byte (NUL and the control characters too) in a string,
    // and every byte value through base64.
    std::string ascii;
    for (int b = 0; b < 128; ++b) ascii += static_cast<char>(b);
    // Two longer sequences, U+00E9 in two bytes and U+1F30A in four. The text stays well-formed
    // UTF-8, so it must come out as a string and not as a base64 object.
    ascii += "\xc3\xa9\xf0\x9f\x8c\x8a";
    EXPECT_EQ(Json::parse(written([&](JsonWriter& json) { json.text(ascii); })).get<std::string>(), ascii);

    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // Dropping 0, 1 or 2 leading bytes leaves 256, 255 or 254, which are 1, 0 and 2 past a
    // multiple of three, so each base64 ending occurs: two padding signs, none, and one. The bytes
    // from 0x80 up are no UTF-8 in this order, which forces the object form.
    for (std::size_t cut = 0; cut < 3; ++cut) {
        const std::string bytes = all.substr(cut);
        const std::string out = written([&](JsonWriter& json) { json.text(bytes); });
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
    // The bits regroup as 63, 63, 59, 61, which reaches the slash at the end of the base64
    // alphabet.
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
        {"12.5.1", "\"12.5.1\""}, {"-12.5e2", "-12.5e2"},   {"--1", "\"--1\""},
        {"1e", "\"1e\""},         {"1e+", "\"1e+\""},     {"0", "0"},
    };
    for (const Case& c : cases) {
        const std::string out = written([&](JsonWriter& json) { json.field_number(c.field); });
        // The comparison is on exact text, so decimals must survive as given: 0.00000 may not
        // shrink to 0, though both parse to the same number.
        EXPECT_EQ(out, std::string(c.json) + "\n") << c.field;
        EXPECT_TRUE(Json::accept(out)) << out;
    }
}

}  // namespace
}  // namespace casegen::json
