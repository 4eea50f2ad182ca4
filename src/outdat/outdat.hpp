// The case input file <run>.dat: six sections (GENERAL, WEIGHTS, STRIPPING,
// NETWORK, ITERATION, DATASET) of fixed-column records, written in one pass.
#pragma once

#include "store/parameter_store.hpp"

namespace casegen {

void outdat(const Store& store, const TextField& run);

}  // namespace casegen
