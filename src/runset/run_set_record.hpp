// The run set record run-set.json: which files a call wrote into the run
// set's directory (each with its size and the digest of its bytes), then
// what made them: the casegen version, the deck's lines as read, the case
// matrix, the components, the cluster options and every run with its
// conditions. Nothing in it depends on the host, the clock or the build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/content_digest.hpp"
#include "plan/run_plan.hpp"
#include "runset/json_writer.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

inline constexpr const char* run_set_record_name = "run-set.json";
// 1: files listed with size and modification time (never retired now);
// 2: with size and content digest.
inline constexpr std::int32_t run_set_record_format = 2;

// One entry of the record's file list: a file casegen put in place, with
// its size and the digest of the bytes it wrote.
struct ListedFile {
    std::string name;
    FileContent content;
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
    std::vector<std::string> engine_scripts;  // the engines' scripts written
    std::string solver;                       // the solver's words before the run name
    std::vector<std::string> task_setup;      // the lines every task runs first
    bool sge = false;
    std::vector<std::string> qsub_options;            // every array job's
    std::vector<std::string> qsub_base_options;       // the base arrays'
    std::vector<std::string> qsub_follow_up_options;  // the follow-up arrays'
    const RunPlan* plan = nullptr;
    std::vector<std::string> restart_records;  // one per run of the plan
};

// Each writes its text, piece by piece, to `out`.

// The whole record of a call: the file list, then the facts.
void write_run_set_record(const JsonWriter::Sink& out, const std::vector<ListedFile>& files,
                          const RunSetFacts& facts);

// The record without a file list: the plan, as --check --json prints it.
void write_plan_record(const JsonWriter::Sink& out, const RunSetFacts& facts);

// The lines of `deck` that a reader that stopped in line `lines_read` has
// taken: everything up to and including the newline that ends that line.
std::string_view lines_read(std::string_view deck, std::int64_t lines_read);

}  // namespace casegen
