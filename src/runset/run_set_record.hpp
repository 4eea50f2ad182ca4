// The run set record run-set.json: which files a call wrote into the run
// set's directory (each with its size and modification time), then what
// made them: the casegen version, the deck's lines as read, the case matrix,
// the components, the cluster options and every run with its conditions.
// Written line by line with a schema fixed here; nothing in it depends on
// the host, the clock or the build but the file list's sizes and times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_state.hpp"
#include "plan/run_plan.hpp"
#include "runset/json_writer.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

inline constexpr const char* run_set_record_name = "run-set.json";
inline constexpr std::int32_t run_set_record_format = 1;

// One entry of the record's file list. A written entry is a file casegen put
// in place, with its state just after. A pending entry names a file that a
// call was about to write when it recorded its intent, with the state of
// what stood there then (none: nothing, or no regular file).
struct ListedFile {
    std::string name;
    bool pending = false;
    std::optional<FileState> state;
};

// Everything the record says about how the run set was made.
struct RunSetFacts {
    std::string version;
    std::string deck_name;   // as given; "-" for standard input
    std::string deck_bytes;  // the lines read, each with its line end
    std::string matrix;      // "built-in" or the file's name as given
    LConst components{};
    bool slurm = false;
    std::vector<std::string> sbatch_options;            // every array's
    std::vector<std::string> sbatch_base_options;       // the base arrays'
    std::vector<std::string> sbatch_follow_up_options;  // the follow-up arrays'
    std::uint32_t max_running = 0;                      // 0: no limit
    const RunPlan* plan = nullptr;
    std::vector<std::string> restart_records;  // one per run of the plan
};

// Each writes its text, piece by piece, to `out`.

// The whole record of a finished call: the file list, then the facts.
void write_run_set_record(const JsonWriter::Sink& out, const std::vector<ListedFile>& files,
                          const RunSetFacts& facts);

// The record written before a call puts its first file in place: the file
// list only, marked as an intent.
void write_intent_record(const JsonWriter::Sink& out, const std::vector<ListedFile>& files);

// The record without a file list: the plan, as --check --json prints it.
void write_plan_record(const JsonWriter::Sink& out, const RunSetFacts& facts);

// The lines of `deck` that a reader that stopped in line `lines_read` has
// taken: everything up to and including the newline that ends that line.
std::string_view lines_read(std::string_view deck, std::int64_t lines_read);

}  // namespace casegen
