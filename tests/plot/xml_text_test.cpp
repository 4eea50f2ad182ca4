// Deck texts reach the picture as well-formed XML whatever bytes they hold.
#include "plot/xml_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/param_names.hpp"

namespace casegen::testing {
namespace {

struct XmlCase {
    std::string name;
    // Both texts are std::string so that they can hold a zero byte; a plain literal would end at
    // it, which is why the control row appends its zero separately.
    std::string in;
    std::string out;
};

class XmlText : public ::testing::TestWithParam<XmlCase> {};

TEST_P(XmlText, Escapes) { EXPECT_EQ(xml_text(GetParam().in), GetParam().out); }

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string fffd = "\xEF\xBF\xBD";

// The number of replacements matters: the cut E2 82 and the overlong C0 AF give one per byte,
// while the complete but forbidden ED A0 80 (U+D800) and F4 90 80 80 (U+110000) give one for the
// whole sequence. After a lone E9 the "!" must survive, and 7F stays because XML 1.0 allows it,
// unlike 01, 1F and zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlText,
    ::testing::Values(XmlCase{"plain", "Study A: hull", "Study A: hull"},
                      XmlCase{"markup", "<a & 'b' \"c\">", "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;"},
                      XmlCase{"tab_kept", "a\tb", "a\tb"},
                      XmlCase{"control", std::string("a\x01\x1f\x7f", 4) + std::string(1, '\0'),
                              "a" + fffd + fffd + "\x7f" + fffd},
                      XmlCase{"utf8_kept", "\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x9A\xA2", "\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x9A\xA2"},
                      XmlCase{"latin1_byte", "caf\xE9!", "caf" + fffd + "!"},
                      XmlCase{"cut_sequence", "\xE2\x82", fffd + fffd},
                      XmlCase{"overlong_slash", "\xC0\xAF", fffd + fffd},
                      XmlCase{"surrogate", "\xED\xA0\x80", fffd},
                      XmlCase{"not_a_character", "\xEF\xBF\xBE", fffd},
                      XmlCase{"beyond_unicode", "\xF4\x90\x80\x80", fffd},
                      XmlCase{"stray_continuation", "\x80x", fffd + "x"}),
    NameFromText{});

}  // namespace
}  // namespace casegen::testing
