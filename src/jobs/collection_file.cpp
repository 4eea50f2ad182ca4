#include "jobs/collection_file.hpp"

#include <string>

#include "base/failure.hpp"
#include "files/output_file.hpp"

namespace casegen {

namespace {

// Length of a condition name's first word. Position 1 is never examined, so
// a leading blank stays and does not cut the name.
std::size_t first_word_length(const TextField& name) {
    std::int32_t length = name.trimmed_length();
    for (std::int32_t p = 2; p <= length; ++p) {
        if (name[static_cast<std::size_t>(p - 1)] == ' ') return static_cast<std::size_t>(p - 1);
    }
    return static_cast<std::size_t>(length);
}

}  // namespace

void outclt(const Store& store, const TextField& run) {
    std::string_view name = run.trimmed();
    OutputFile file(std::string(name) + ".clt",
                    "writing the collection control file of run " + printable(name, 255));
    file.write("(a)", {"collected sink/trim/force/moment results filename (.fm)"});
    file.write("(a)", {name});
    file.write("(a)", {"directory where individual .fm files reside"});
    file.write("(a)", {store.cconst.datdir.trimmed()});
    file.write("(a)", {"iteration of interest (0 for last)"});
    file.write("(a)", {"0"});
    file.write("(a)", {"individual .fm filenames"});
    for (std::int32_t i = 1; i <= listed_conditions(store); ++i) {
        const TextField& condition = store.cconst.cndnam(i);
        file.write("(a)", {condition.view().substr(0, first_word_length(condition))});
    }
    file.close();
}

}  // namespace casegen
