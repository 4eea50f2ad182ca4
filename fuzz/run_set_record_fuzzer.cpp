// Fuzz target for the run set record's reader: any bytes as a record. The
// reader must neither crash nor hold more than its list, and a file list it
// reads must read back the same once written by the record's writer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runset/record_reader.hpp"
#include "runset/run_set_record.hpp"

namespace {

casegen::RecordFileList parse(const std::uint8_t* data, std::size_t size) {
    std::size_t given = 0;
    return casegen::parse_record_file_list([&](char* out, std::size_t n) -> std::ptrdiff_t {
        // In small pieces, so that every byte can fall at a piece's edge.
        const std::size_t k = std::min({n, size - given, std::size_t{7}});
        std::memcpy(out, data + given, k);
        given += k;
        return static_cast<std::ptrdiff_t>(k);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const casegen::RecordFileList read = parse(data, size);
    if (!read.problem.empty() || read.format != casegen::run_set_record_format) return 0;
    const casegen::RunPlan plan;
    casegen::RunSetFacts facts;
    facts.plan = &plan;
    std::string text;
    casegen::write_run_set_record([&text](std::string_view piece) { text += piece; }, read.files, facts);
    const casegen::RecordFileList again =
        parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    bool same = again.problem.empty() && again.files.size() == read.files.size();
    for (std::size_t k = 0; same && k < read.files.size(); ++k)
        same = again.files[k].name == read.files[k].name && again.files[k].content == read.files[k].content;
    if (!same) {
        std::fprintf(stderr, "run_set_record_fuzzer: a list read does not read back once written (%s)\n",
                     again.problem.c_str());
        std::abort();
    }
    return 0;
}
