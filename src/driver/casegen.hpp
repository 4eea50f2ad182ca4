// The case generation driver: reads the deck, starts the job list, names the
// networks and emits the upright runs and the set runs of the case matrix.
#pragma once

#include "driver/case_matrix.hpp"
#include "driver/parameter_store.hpp"
#include "textrec/free_form_reader.hpp"

namespace casegen {

// The whole program run; throws Failure when a read or a file fails.
void run_casegen(Store& store, const CaseMatrix& matrix, FreeFormReader& deck,
                 const LConst& flags);

// Nearest whole number, halves away from zero (x + 0.5 truncated for x >= 0),
// saturated to the 32-bit range.
std::int32_t nearest_whole(float x);

}  // namespace casegen
