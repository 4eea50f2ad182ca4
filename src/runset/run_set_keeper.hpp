// Keeps the run set's directory in step with its record, under the
// directory lock. A call first reads the earlier record's file list; before
// its first file it records its intent (what casegen wrote earlier and the
// names it is about to write); once its own files are in place it retires
// every earlier file it did not write again and that nobody changed since,
// then writes its own record or, when it keeps none, removes the old one.
// Whatever stops a call, the record on disk lets the next call that succeeds
// retire every file casegen wrote that nobody changed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/run_set_directory.hpp"
#include "runset/run_set_record.hpp"

namespace casegen {

// Whether casegen can write a file of this name into a run set's directory:
// sample.qjob, sample.slurm, or <run>.dat and <run>.clt for a run name the
// plan can give (ku, nu, r<heel><label>, w<heel>a00). Only such names are
// ever retired.
bool is_run_set_file_name(std::string_view name);

// The names a run set of `plan` is written to, in writing order: the job
// list, each run's case input and collection files, then the cluster
// script when there is one.
std::vector<std::string> run_set_file_names(const RunPlan& plan, bool slurm);

class RunSetKeeper {
public:
    using Warn = std::function<void(const std::string&)>;

    // Reads the earlier record; a record that cannot be read is one warning
    // and retires nothing.
    RunSetKeeper(RunSetDirectory& directory, Warn warn);

    // Before the first file of the call: records the intent when the call
    // keeps a record or an earlier record was read.
    void begin(std::vector<std::string> names, bool keeps_record);

    // Once every file of the call is in place: retires what is left of the
    // earlier run set, then writes the record of `facts` (when the call
    // keeps one) or removes the earlier record.
    void finish(const RunSetFacts* facts);

private:
    void retire();

    RunSetDirectory& directory_;
    Warn warn_;
    bool record_read_ = false;
    // Earlier files casegen wrote that still stand: each name with the state
    // it had when casegen put it in place.
    std::vector<std::pair<std::string, FileState>> earlier_;
    std::vector<std::string> names_;                // this call's, each once
    std::unordered_set<std::string_view> writing_;  // the same
    // The record's file list: made for the intent, then made again, in the
    // same memory, for the record.
    std::vector<ListedFile> listed_;
    bool keeps_record_ = false;
};

}  // namespace casegen
