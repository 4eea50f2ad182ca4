// Text from the deck and the command line inside an XML document: any bytes
// in, well-formed character data out.
#pragma once

#include <string>
#include <string_view>

namespace casegen {

// Appends `text` to `out` as XML character data that is also safe inside a
// quoted attribute: & < > " ' become references, valid UTF-8 sequences of
// characters XML allows are kept, and every other byte (control characters,
// broken or overlong sequences, surrogates, U+FFFE and U+FFFF) becomes one
// U+FFFD replacement character.
void append_xml_text(std::string& out, std::string_view text);

std::string xml_text(std::string_view text);

}  // namespace casegen
