/*
 * Builds quoted texts and line prefixes on printable, so that a control character cannot break a
 * diagnostic's line.
 */
#include "base/text.hpp"

#include "base/failure.hpp"

namespace casegen {

std::string quoted(std::string_view text, std::size_t limit) { return "\"" + printable(text, limit) + "\""; }

std::string line_prefix(std::string_view name, std::int64_t line) {
    return printable(name, 300) + ":" + std::to_string(line) + ": ";
}

}  // namespace casegen
