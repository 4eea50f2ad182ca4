// What stands at a name: a regular file's size and modification time, the
// pair the run set record lists and compares.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace casegen {

struct FileState {
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;  // nanoseconds since the epoch

    bool operator==(const FileState&) const = default;
};

inline FileState file_state_of(const struct stat& st) {
    return FileState{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace casegen
