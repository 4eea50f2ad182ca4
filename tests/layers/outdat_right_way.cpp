// A writer may use the store and the record engine below it.
#include "outdat/outdat.hpp"
#include "store/parameter_store.hpp"
#include "record/write_statement.hpp"

int outdat_right_way_check();
int outdat_right_way_check() { return casegen::as_integer(true); }
