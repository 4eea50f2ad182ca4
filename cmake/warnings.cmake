# Compile options shared by every build of the program's sources: warnings
# are errors, and floating point is never contracted into fused operations,
# so 32-bit and 64-bit builds compute the same bits.
set(CASEGEN_COMPILE_OPTIONS
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wnon-virtual-dtor -Werror
    -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps inside libstdc++'s string concatenation
    # at -O3 (-m32 in particular); the warning says nothing about our code.
    list(APPEND CASEGEN_COMPILE_OPTIONS -Wno-restrict)
endif()
