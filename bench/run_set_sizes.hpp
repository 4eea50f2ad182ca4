// The names and sizes of a run set, as casegen wrote it once (the source
// that defines these is written by list_run_set from casegen's own output).
#pragma once

#include <cstddef>

struct SizedFile {
    const char* name;
    std::size_t size;
    bool script;  // begins with "#!": made executable
};

extern const SizedFile run_set_files[];
extern const std::size_t run_set_file_count;
