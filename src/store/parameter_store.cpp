/*
 * Decides by exact match which isavf values count as datum cases.
 */
#include "store/parameter_store.hpp"

namespace casegen {

bool is_datum_case(std::int32_t isavf) {
    return isavf == 2 || isavf == 4 || isavf == 102 || isavf == 104;
}

}  // namespace casegen
