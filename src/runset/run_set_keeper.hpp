// Keeps the run set's directory in step with its record, under the
// directory lock. A call first reads the earlier record's file list; once
// every file of its own is written it writes its own record (when it keeps
// one) and puts the whole run set in place at once, retiring every earlier
// file it did not write again whose content is still the one casegen wrote,
// and removing the earlier record when it keeps none.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/run_set_directory.hpp"
#include "runset/run_set_record.hpp"

namespace casegen {

// Whether casegen can write a file of this name into a run set's directory:
// sample.qjob, an engine's script (sample.slurm, sample.local, sample.sge),
// or <run>.dat and <run>.clt for a run name the
// plan can give (ku, nu, r<heel><label>, w<heel>a00). Only such names are
// ever retired.
bool is_run_set_file_name(std::string_view name);

class RunSetKeeper {
public:
    using Warn = std::function<void(const std::string&)>;

    // Reads the earlier record; a record that cannot be read, or of the
    // first format (without digests), is one warning and retires nothing.
    RunSetKeeper(RunSetDirectory& directory, Warn warn);

    // Once every other file of the call is written: writes the record of
    // `facts` (when given), then puts the run set in place, syncing it to
    // stable storage first when `sync`.
    void finish(const RunSetFacts* facts, bool sync);

private:
    RunSetDirectory& directory_;
    Warn warn_;
    bool record_read_ = false;  // an earlier record, read whole
    // Earlier files casegen wrote: each name once, with its content then.
    std::vector<ListedFile> earlier_;
};

}  // namespace casegen
