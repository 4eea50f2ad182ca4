// Reads the file list of a run set record and its format, and nothing after
// them: the list comes first, the format right after it, and the reader
// stops there. Its memory grows with the list alone: a record's blanks
// are read past without being held, and a record over 256 MB is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runset/run_set_record.hpp"

namespace casegen {

struct RecordFileList {
    bool found = false;        // something stands at the record's name
    std::string problem;       // why it cannot be read; empty when it was
    std::int32_t format = 0;   // 1: sizes and times; 2: sizes and digests
    std::vector<ListedFile> files;  // of a record of format 2
    std::vector<std::string> names;  // every name listed, of either format
};

// The largest record read.
inline constexpr std::int64_t largest_record = std::int64_t{256} << 20;

// The file list of the record named `name` in the current directory.
RecordFileList read_record_file_list(const std::string& name = run_set_record_name);

// The same of a record's bytes, read piece by piece from `read` (which
// fills up to n bytes and returns the count, 0 at the end, -1 on an error).
using RecordRead = std::function<std::ptrdiff_t(char*, std::size_t)>;
RecordFileList parse_record_file_list(const RecordRead& read);

}  // namespace casegen
