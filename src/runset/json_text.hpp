// The pieces of JSON text the run set record is made of: strings escaped for
// any bytes, base64 for bytes that are not UTF-8, and numbers taken from the
// very fields the case input files hold.
#pragma once

#include <string>
#include <string_view>

namespace casegen::json {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

// Appends `text`, which must be UTF-8, as a JSON string: quotes, backslashes
// and control characters escaped, everything else as it is.
void append_string(std::string& out, std::string_view text);

// Appends a text given on the command line or read from a file: a JSON
// string when it is UTF-8, else {"base64": "..."} holding its bytes.
void append_text(std::string& out, std::string_view bytes);

// Standard base64 with padding.
std::string base64(std::string_view bytes);

// Appends the characters of a field of a record (a real as a file shows it)
// as a JSON number: blanks dropped, a bare point given its zero (".5" reads
// 0.5). A field that is no number (a value too wide for it shows asterisks)
// is appended as a string of its characters.
void append_field_number(std::string& out, std::string_view field);

}  // namespace casegen::json
