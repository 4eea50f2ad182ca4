// Per-run defaults: every stored value of the case input file that neither
// the deck nor the driver supplies, rewritten before each run.
#pragma once

#include "store/parameter_store.hpp"

namespace casegen {

void defdat(RunSettings& store);

}  // namespace casegen
