// The collection control file <run>.clt: where a later collecting step finds
// the run's results and which result names belong to it.
#pragma once

#include "store/parameter_store.hpp"

namespace casegen {

void outclt(const Store& store, const TextField& run);

}  // namespace casegen
