/*
 * Joins the version and commit macros, both fixed when the program is built, into the text that
 * names this program.
 */
#include "driver/version.hpp"

#include "casegen_commit.hpp"

#ifndef CASEGEN_VERSION
#define CASEGEN_VERSION "unknown"
#endif

namespace casegen {

std::string_view plain_version() { return CASEGEN_VERSION; }

std::string version_line() {
    std::string line = "casegen " CASEGEN_VERSION;
    const std::string commit = CASEGEN_COMMIT;
    if (!commit.empty()) line += " (" + commit + ")";
    return line;
}

}  // namespace casegen
