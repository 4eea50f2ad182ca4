// The schema of the run set record, man/casegen-run-set.schema.json: a
// record and a plan that casegen writes fit it, and each fault a reader of
// the record would trip on is refused. (Every record and plan the other
// tests meet is checked against it too: support/record_schema.hpp.)
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/record_schema.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

using Json = nlohmann::json;

// A run of every kind, the cluster's options and a title that is no UTF-8.
const std::vector<std::string> options{"-m", source_path("examples/study-c.csv").string(),
                                       "--slurm", "--max-running=4", "--slurm-option=--partition=long"};

// Runs casegen in `dir` on a deck it writes there, so `c.deck` stays behind for a caller that
// wants to run it again. The deck is named as an argument and standard input is /dev/null. The
// exit status is checked with EXPECT because gtest's ASSERT needs a function returning void.
Json record_of_study_c(const std::filesystem::path& dir) {
    std::string deck = study_b_deck();
    // The byte 0xE9 opens a three-byte UTF-8 sequence, and the plain `t` after it cannot continue
    // one. The new title is 7 bytes long like the old, so the deck keeps its length.
    deck.replace(deck.find("Study B"), 7, "\xe9tude B");
    write_file(dir / "c.deck", deck);
    std::vector<std::string> args = options;
    args.push_back("c.deck");
    const ProgramResult result = run_program_with_args(dir, args, "/dev/null");
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    return Json::parse(read_file(dir / "run-set.json"));
}

// Returns a reference into `record`, so that a fault can change the run in place. A missing name
// throws, lest a fault change nothing and its text go in unaltered.
Json& run_named(Json& record, const std::string& name) {
    for (Json& run : record["runs"])
        if (run["name"] == name) return run;
    throw std::runtime_error("no run " + name);
}

TEST(RecordSchema, RefusesWhatAReaderWouldTripOn) {
    ScratchDir dir;
    Json record = record_of_study_c(dir.path());
    ASSERT_EQ(run_named(record, "ku")["kind"], "upright");
    // Each entry makes one change to an otherwise good record; its label is later looked up in the
    // report.
    const struct {
        const char* label;
        std::function<void(Json&)> change;
    } faults[] = {
        {"format 1", [](Json& r) { r["format"] = 1; }},
        {"a file time", [](Json& r) { r["files"][0]["mtime_ns"] = 1766000000123456789; }},
        {"a digest in capitals", [](Json& r) { r["files"][0]["xxh3"] = "0123456789ABCDEF"; }},
        {"a short digest", [](Json& r) { r["files"][0]["xxh3"] = "0123"; }},
        {"a negative size", [](Json& r) { r["files"][1]["size"] = -1; }},
        {"the upright run as a base run", [](Json& r) { run_named(r, "ku")["kind"] = "base"; }},
        {"an upright run in a group", [](Json& r) { run_named(r, "ku")["group"] = 1; }},
        {"a base run without its group", [](Json& r) { run_named(r, "r15a00").erase("group"); }},
        {"a set of 0", [](Json& r) { run_named(r, "r15r01")["set"] = 0; }},
        {"a base run with a base", [](Json& r) { run_named(r, "r15a00")["base"] = "r15a00"; }},
        {"a follow-up without its base", [](Json& r) { run_named(r, "w15a00")["base"] = nullptr; }},
        {"a follow-up of two conditions",
         [](Json& r) { run_named(r, "w15a00")["conditions"].push_back(run_named(r, "w15a00")["conditions"][0]); }},
        {"a speed as text", [](Json& r) { run_named(r, "r15a00")["conditions"][0]["speed"] = "0.00000"; }},
        {"a condition without its knots", [](Json& r) { run_named(r, "r15a00")["conditions"][0].erase("knots"); }},
        {"an unknown run name", [](Json& r) { run_named(r, "r15a00")["name"] = "r15x00"; }},
        {"an unknown component", [](Json& r) { r["components"].push_back("mast"); }},
        {"no tasks at once", [](Json& r) { r["cluster"]["max_running"] = 0; }},
        {"an unknown member", [](Json& r) { r["comment"] = "hand-made"; }},
        {"a base64 piece too long", [](Json& r) { r["deck"]["base64"][0] = std::string(80, 'A'); }},
        {"a deck without its bytes", [](Json& r) { r["deck"].erase("base64"); }},
    };
    // The unchanged record has to stay at index 0: the loop over the refused texts starts at 1.
    std::vector<MetJson> texts{{record.dump(2), "the record as written"}};
    for (const auto& fault : faults) {
        // A fresh copy for each fault, so that no text carries the fault of an earlier one.
        Json changed = record;
        fault.change(changed);
        texts.push_back({changed.dump(2), fault.label});
    }
    // Texts no JSON reader should take.
    std::string twice = record.dump();
    // Made in the text, since a Json object cannot hold one key twice. Position 1 is just after
    // the opening brace.
    twice.insert(1, "\"format\": 2, ");
    texts.push_back({twice, "a key given twice"});
    std::string nan = record.dump();
    // Also made in the text, as the library writes a NaN number as null. The search relies on
    // dump() without an indent putting no space after the colon; 9 is the length of the text
    // found.
    nan.replace(nan.find("\"knots\":0"), 9, "\"knots\":NaN");
    texts.push_back({nan, "NaN"});

    const std::string report = schema_problems(texts);
    // Were the record itself refused, the refusals below would prove nothing about the faults.
    EXPECT_EQ(report.find("the record as written:"), std::string::npos) << report;
    for (std::size_t k = 1; k < texts.size(); ++k)
        EXPECT_NE(report.find(texts[k].where + ":"), std::string::npos) << texts[k].where << " passed:\n" << report;
    // With 20 faults and 2 edited texts after the record, this looks for "23 texts checked, 22 not
    // fitting".
    EXPECT_NE(report.find(std::to_string(texts.size()) + " texts checked, " + std::to_string(texts.size() - 1) +
                          " not fitting"),
              std::string::npos)
        << report;
}

// The plan of --check --json is the record without its file list.
TEST(RecordSchema, ThePlanIsTheRecordWithoutItsFiles) {
    ScratchDir dir;
    Json record = record_of_study_c(dir.path());
    std::vector<std::string> args{"--check", "--json"};
    // The same options and deck name as the recorded call, in the same directory, so that the two
    // differ in the file list alone.
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("c.deck");
    const ProgramResult printed = run_program_with_args(dir.path(), args, "/dev/null");
    ASSERT_EQ(printed.exit_status, 0) << printed.standard_error;
    record.erase("files");
    // Compared as parsed values, so spacing and the order of keys do not count.
    EXPECT_EQ(Json::parse(printed.standard_output), record);
    EXPECT_EQ(schema_problems({{printed.standard_output, "the plan"}}), "");
}

}  // namespace
}  // namespace casegen::testing
