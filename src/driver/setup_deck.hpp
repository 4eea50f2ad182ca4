// The setup deck: 32 lines (34 with a datum point) read from standard input
// into the parameter store, followed by setting the component-present flags.
#pragma once

#include "store/parameter_store.hpp"
#include "textrec/free_form_reader.hpp"

namespace casegen {

// hull, keel, bulb, wing, rudr and surf present; frud absent.
inline constexpr LConst fixed_component_flags{true, true, true, true, false, true, true};

void read_setup_deck(Store& store, FreeFormReader& deck, const LConst& flags = fixed_component_flags);

}  // namespace casegen
