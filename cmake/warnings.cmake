# Compile options shared by every build of the program's sources: warnings
# are errors, and floating point is never contracted into fused operations,
# so 32-bit and 64-bit builds compute the same bits. 64-bit file offsets,
# inode numbers and times in the 32-bit build too: without them lstat fails
# with EOVERFLOW on file systems with large inode numbers and beside a file
# dated after 2038.
set(CASEGEN_COMPILE_OPTIONS
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wnon-virtual-dtor -Werror
    -ffp-contract=off -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps inside libstdc++'s string concatenation
    # at -O3 (-m32 in particular); the warning says nothing about our code.
    list(APPEND CASEGEN_COMPILE_OPTIONS -Wno-restrict)
endif()
