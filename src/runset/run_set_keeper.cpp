/*
 * Works out which files of an earlier run set may be retired and hands them over with the new
 * files in a single commit. The constructor reads the earlier record and keeps entries in earlier_
 * only if their names pass is_run_set_file_name; finish leaves out the names now staged and passes
 * on the rest. Every other file of the call must be staged before finish runs, or its earlier
 * version would count as no longer written. A missing or unreadable record, or one of an earlier
 * format, leaves earlier_ empty, so nothing is retired.
 */
#include "runset/run_set_keeper.hpp"

#include <unordered_set>

#include "base/failure.hpp"
#include "runset/record_reader.hpp"

namespace casegen {

namespace {

constexpr const char* record_step = "writing the run set record";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_run_name(std::string_view run) {
    if (run == "ku" || run == "nu") return true;
    // The length is tested first, which keeps the indexing here and in the three-character label
    // below in range: w15a00 splits into w, 15 and a00.
    if (run.size() != 6 || !is_digit(run[1]) || !is_digit(run[2])) return false;
    const std::string_view label = run.substr(3);
    if (run[0] == 'w') return label == "a00";
    if (run[0] != 'r') return false;
    if (label == "a00") return true;
    // The number after the second r starts at 01: r15r02 passes and r15r00 does not.
    return label[0] == 'r' && is_digit(label[1]) && is_digit(label[2]) && label.substr(1) != "00";
}

// A few of the names, for a warning: "a, b, c and 12 more".
std::string some_of(const std::vector<std::string>& names) {
    std::string out;
    // Up to three names are listed in full; four give three names "and 1 more".
    const std::size_t shown = names.size() < 4 ? names.size() : 3;
    for (std::size_t k = 0; k < shown; ++k) out += (k == 0 ? "" : ", ") + printable(names[k]);
    if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

}  // namespace

bool is_run_set_file_name(std::string_view name) {
    if (name == "sample.qjob" || name == "sample.slurm" || name == "sample.local" || name == "sample.sge") return true;
    // For a shorter name the subtraction below would wrap around and substr would throw.
    if (name.size() < 4) return false;
    const std::string_view extension = name.substr(name.size() - 4);
    return (extension == ".dat" || extension == ".clt") && is_run_name(name.substr(0, name.size() - 4));
}

RunSetKeeper::RunSetKeeper(RunSetDirectory& directory, Warn warn) : directory_(directory), warn_(std::move(warn)) {
    RecordFileList record = read_record_file_list();
    if (!record.found) return;
    if (!record.problem.empty()) {
        warn_(std::string(run_set_record_name) + " cannot be read (" + record.problem + "); no earlier file retired");
        return;
    }
    // Set before the format is tested, so a finish without facts also removes a record of an
    // earlier format; an unreadable one never gets here and is left in place.
    record_read_ = true;
    if (record.format < run_set_record_format) {
        // Sizes and times do not tell casegen's files from anyone's.
        warn_(std::string(run_set_record_name) + " is of an earlier format, without the files' digests: no earlier "
              "file retired, " + std::to_string(record.names.size()) + " kept" +
              (record.names.empty() ? "" : " (" + some_of(record.names) + ")"));
        return;
    }
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> ignored;
    for (ListedFile& f : record.files) {
        if (!is_run_set_file_name(f.name)) {
            ignored.push_back(f.name);
            continue;
        }
        if (seen.insert(f.name).second) earlier_.push_back(std::move(f));
    }
    if (!ignored.empty()) {
        warn_(std::string(run_set_record_name) + " lists " + std::to_string(ignored.size()) +
              (ignored.size() == 1 ? " name" : " names") + " casegen never writes (" + some_of(ignored) + "); ignored");
    }
}

void RunSetKeeper::finish(const RunSetFacts* facts, bool sync) {
    std::unordered_set<std::string_view> written;
    for (const StagedFile& f : directory_.staged()) written.insert(f.file.name);
    std::vector<RunSetDirectory::Earlier> retired;
    for (const ListedFile& f : earlier_)
        if (!written.contains(f.name)) retired.push_back({f.name, f.content});

    std::vector<std::string> removed;
    if (facts != nullptr) {
        // The list is copied before the record is created, so the record does not list itself.
        std::vector<ListedFile> files;
        files.reserve(directory_.staged().size());
        for (const StagedFile& f : directory_.staged()) files.push_back({f.file.name, {f.size, f.digest}});
        OutputFile record = directory_.create(run_set_record_name, record_step);
        write_run_set_record([&record](std::string_view text) { record.write(text); }, files, *facts);
        record.close();
    } else if (record_read_) {
        removed.emplace_back(run_set_record_name);
    }
    directory_.commit(retired, removed, sync);
}

}  // namespace casegen
