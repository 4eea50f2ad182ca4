// A writer must not reach up into the driver: this include must not build.
#include "driver/casegen.hpp"
