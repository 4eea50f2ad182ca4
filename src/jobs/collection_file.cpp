/*
 * Builds the whole control file in memory, as label lines each followed by its value and then one
 * shortened condition name per line, and hands it to the directory in a single write under the
 * run's name with .clt appended.
 */
#include "jobs/collection_file.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "record/record_text.hpp"

namespace casegen {

namespace {

// Length of a condition name's first word. Position 1 is never examined, so
// a leading blank stays and does not cut the name.
std::string_view first_word(std::string_view name) {
    // A name of one character or none has nothing after position 0 to search, so it comes back
    // whole. For " ab cd" the search from position 1 stops at position 3, which gives " ab".
    if (name.size() < 2) return name;
    const void* blank = std::memchr(name.data() + 1, ' ', name.size() - 1);
    if (blank == nullptr) return name;
    return name.substr(0, static_cast<std::size_t>(static_cast<const char*>(blank) - name.data()));
}

}  // namespace

void outclt(RunSetDirectory& directory, const PlannedRun& run, std::span<const PlannedCondition> conditions) {
    std::string_view name = field_text(run.name);
    RecordText file;
    file.write_line("collected sink/trim/force/moment results filename (.fm)");
    file.write_line(name);
    file.write_line("directory where individual .fm files reside");
    file.write_line(field_text(run.dataset_directory));
    file.write_line("iteration of interest (0 for last)");
    file.write_line("0");
    file.write_line("individual .fm filenames");
    // Conditions past max_conditions are left out without an error.
    const std::size_t listed = std::min<std::size_t>(conditions.size(), max_conditions);
    for (std::size_t j = 0; j < listed; ++j) file.write_line(first_word(field_text(conditions[j].name)));
    directory.write_file(std::string(name) + ".clt", "writing the collection control file of run " + printable(name, 255),
                         file.text());
}

}  // namespace casegen
