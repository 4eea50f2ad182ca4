// Every run set record and plan a test meets (run-set.json, the output of
// --check --json) is checked against the record's schema,
// man/casegen-run-set.schema.json, when the test program ends: one run of
// Debian's python3-jsonschema by /usr/bin/python3 for all of them (another
// python3 may come first on the PATH). A text that does not fit fails the
// program, named by where it was met.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace casegen::testing {

// Queues `json` for the check; `where` names it in a failure.
void check_against_schema(std::string json, std::string where);

// Queues what a call of the program with `args` in `dir` that ended with
// `exit_status` made: the run set record of its directory (`dir`, or the one
// -C names) when the call keeps one, and, for --check --json, its standard
// output: `printed`, or the file `printed_file` when that is not empty.
void check_records_of_call(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           int exit_status, const std::string& printed, const std::filesystem::path& printed_file);

// Runs the check on `texts` (each a text and where it was met) now; returns
// the checker's report when a text does not fit, else "".
struct MetJson {
    std::string json;
    std::string where;
};
std::string schema_problems(const std::vector<MetJson>& texts);

}  // namespace casegen::testing
