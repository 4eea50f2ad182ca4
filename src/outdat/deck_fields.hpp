// Where the setup deck's values land in a case input file, each rendered by
// the record engine with the template that writes it: what a deck check
// shows and looks at for asterisks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/deck_values.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

struct WrittenValue {
    DeckValue value;
    std::string_view section;  // GENERAL, WEIGHTS, NETWORK or DATASET
    std::string_view field;    // the file's name for it: ycsail for ycsail0, xmin for the crew's x, ...
    std::string text;          // exactly as the file holds it
    bool numeric;              // a number in a fixed-width field, not a text
};

// Every deck value that the case input file of the run now in `store`
// (its conditions stored and the defaults applied) holds, in file order; a
// value written twice is listed twice.
std::vector<WrittenValue> written_deck_values(const Store& store);

// The one of them that follows from the run's first heel as well: the sail
// centre, turned by the heel.
WrittenValue written_sail_centre(const Store& store);

// visc reaches its record in units of 1e-6, with this text after the field.
float visc_in_micro_units(float visc);
inline constexpr const char* visc_unit = "e-06";

// The DATASET section's restart record: "none", or the restart directory
// followed by the dataset directory from its third character
// ("../r10a00" gives "/r10a00").
std::string restart_record(const RunConditions& run);

// The heel of the run's first condition, which the sail centre heels with;
// 0 for a run of none.
float first_heel(const Store& store);

}  // namespace casegen
