// A run set embedded in a program: every file's name and bytes, as casegen
// wrote them once (the source that defines these is written by
// embed_run_set from casegen's own output).
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char* name;
    std::size_t offset;  // into embedded_run_set_bytes
    std::size_t size;
};

extern "C" const char embedded_run_set_bytes[];
extern const EmbeddedFile embedded_run_set[];
extern const std::size_t embedded_run_set_count;
