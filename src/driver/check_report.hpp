// What --check prints: the deck as read and the run plan on standard output,
// the warnings on standard error.
#pragma once

#include <string>

#include "driver/deck_check.hpp"

namespace casegen {

// The deck line by line (deck line, input lines, what it holds, its values
// as the files hold them), then the run plan as a table.
std::string format_check_report(const DeckCheck& check);

// One "DECK:LINE: warning: ..." line per warning.
std::string format_warnings(const DeckCheck& check);

}  // namespace casegen
