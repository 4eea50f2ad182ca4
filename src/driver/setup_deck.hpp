// The setup deck: 32 lines (34 with a datum point) read from standard input
// into the parameter store, followed by setting the component-present flags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/deck_values.hpp"
#include "store/parameter_store.hpp"
#include "input/free_form_reader.hpp"

namespace casegen {

// hull, keel, bulb, wing, rudr and surf present; frud absent.
inline constexpr LConst fixed_component_flags{true, true, true, true, false, true, true};

enum class DeckLineKind : std::uint8_t { comment, value, text };

// One deck line as it was read, for a check to show.
struct ReadDeckLine {
    std::int32_t number = 0;  // deck line, the datum lines counted when present
    DeckLineKind kind = DeckLineKind::comment;
    // What the line holds ("sref cref", "the crew weight"); for a comment
    // line, what it comes before.
    std::string_view what;
    std::vector<DeckValue> values;  // the fields of a value or text line, in order
    std::int64_t first_input = 0;   // the input lines the read took
    std::int64_t last_input = 0;
    std::string comment;  // a comment line's text (its first 255 characters)
};

// Reads the deck into the store; when `transcript` is given, records every
// deck line read there.
void read_setup_deck(Store& store, FreeFormReader& deck, const LConst& flags = fixed_component_flags,
                     std::vector<ReadDeckLine>* transcript = nullptr);

}  // namespace casegen
