/*
 * Turns a comma-separated list of component names into presence flags, through a table that ties
 * each name to its member of LConst. The names are gathered in a fresh LConst that replaces the
 * caller's only when the whole list is good, so a failed parse leaves the flags as they were and
 * sets the error text.
 */
#include <string>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "plan/matrix_file.hpp"

namespace casegen {

namespace {

struct ComponentName {
    std::string_view name;
    bool LConst::*flag;
};

constexpr ComponentName component_names[] = {
    {"hull", &LConst::lhull}, {"keel", &LConst::lkeel}, {"bulb", &LConst::lbulb}, {"wing", &LConst::lwing},
    {"frud", &LConst::lfrud}, {"rudr", &LConst::lrudr}, {"surf", &LConst::lsurf},
};

// Used in the messages alone; a name added to the table must be added here too.
constexpr std::string_view known_names = "hull,keel,bulb,wing,frud,rudr,surf";


}  // namespace

bool parse_components(std::string_view list, LConst& flags, std::string& error) {
    const std::string_view whole = list;
    LConst present{};
    bool named[std::size(component_names)] = {};
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trim_blanks(list.substr(0, comma));
        // Also refuses an empty list and a comma at either end.
        if (item.empty()) {
            error = "empty component name in \"" + printable(whole) + "\"; name them out of " +
                    std::string(known_names);
            return false;
        }
        std::size_t k = 0;
        while (k < std::size(component_names) && component_names[k].name != item) ++k;
        if (k == std::size(component_names)) {
            error = "unknown component \"" + printable(item) + "\"; name them out of " + std::string(known_names);
            return false;
        }
        if (named[k]) {
            error = "component \"" + std::string(item) + "\" named twice";
            return false;
        }
        named[k] = true;
        present.*component_names[k].flag = true;
        // npos + 1 wraps to 0, so going on would read the last item again and refuse it as named
        // twice.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    flags = present;
    return true;
}

}  // namespace casegen
