// Reads the file list of a run set record, and nothing after it: the list
// comes first, and the reader stops at its end.
#pragma once

#include <string>
#include <vector>

#include "runset/run_set_record.hpp"

namespace casegen {

struct RecordFileList {
    bool found = false;     // something stands at the record's name
    std::string problem;    // why it cannot be read; empty when it was
    std::vector<ListedFile> files;
};

// The file list of the record named `name` in the current directory.
RecordFileList read_record_file_list(const std::string& name = run_set_record_name);

}  // namespace casegen
