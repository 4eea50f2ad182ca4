// The pieces of JSON text the run set record is made of: which bytes a
// string may hold as they are, and base64 for bytes that are not UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace casegen::json {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that `bytes` begins with; 0
// when it begins with none (or is empty).
std::size_t utf8_sequence_length(std::string_view bytes);

// Standard base64 with padding.
std::string base64(std::string_view bytes);

// The JSON number that a field of a record (a real as a file shows it) holds:
// blanks dropped, a bare point given its zero (".5" reads 0.5), written at
// `out`, which holds field.size() + 1 characters; its length. 0 for a field
// that is no number (asterisks, "10.").
std::size_t number_of_field(std::string_view field, char* out);

}  // namespace casegen::json
