// The values a setup deck supplies, named once so that the deck reader, the
// case input file writer and the deck check speak of the same field.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/parameter_store.hpp"

namespace casegen {

enum class DeckValue : std::uint8_t {
    title,
    isavf,
    xdatum, ydatum, zdatum,
    sref, cref,
    xfrnt, xback, zside,
    grav, dens, visc,
    xftab1, yftab1, xftab2, yftab2,
    xktab1, yktab1, xktab2, yktab2,
    xrtab1, yrtab1, xrtab2, yrtab2,
    icmphl, icmpkl, icmpbl, icmpwg, icmpfr, icmprd,
    ymwlt,
    crew_wght, crew_xwght, crew_ywght,
    sail_wght, sail_xwght, sail_ywght,
    ball_wght, ball_xwght, ball_ywght,
    ycsail0,
    netdir,
    rstdir,
};

inline constexpr std::size_t deck_value_count = static_cast<std::size_t>(DeckValue::rstdir) + 1;

// The field's name as the case input file shows it ("sref", "wght"); the
// texts are named in words ("case title").
std::string_view field_name(DeckValue value);

// The store field a deck value is read into: exactly one of the three is set.
struct DeckField {
    std::int32_t* integer = nullptr;
    float* real = nullptr;
    TextField* text = nullptr;
};

DeckField deck_field(Store& store, DeckValue value);

}  // namespace casegen
