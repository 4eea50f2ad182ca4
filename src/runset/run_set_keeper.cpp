#include "runset/run_set_keeper.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "base/failure.hpp"
#include "runset/record_reader.hpp"

namespace casegen {

namespace {

constexpr const char* retiring_step = "retiring the earlier run set's files";
constexpr const char* record_step = "writing the run set record";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_run_name(std::string_view run) {
    if (run == "ku" || run == "nu") return true;
    if (run.size() != 6 || !is_digit(run[1]) || !is_digit(run[2])) return false;
    const std::string_view label = run.substr(3);
    if (run[0] == 'w') return label == "a00";
    if (run[0] != 'r') return false;
    if (label == "a00") return true;
    return label[0] == 'r' && is_digit(label[1]) && is_digit(label[2]) && label.substr(1) != "00";
}

void write_record_file(RunSetDirectory& directory, const std::function<void(const JsonWriter::Sink&)>& write) {
    OutputFile file = directory.create(run_set_record_name, record_step);
    write([&file](std::string_view text) { file.write(text); });
    file.close();
}

}  // namespace

bool is_run_set_file_name(std::string_view name) {
    if (name == "sample.qjob" || name == "sample.slurm") return true;
    if (name.size() < 4) return false;
    const std::string_view extension = name.substr(name.size() - 4);
    return (extension == ".dat" || extension == ".clt") && is_run_name(name.substr(0, name.size() - 4));
}

std::vector<std::string> run_set_file_names(const RunPlan& plan, bool slurm) {
    std::vector<std::string> names{"sample.qjob"};
    names.reserve(2 * plan.runs.size() + 2);
    for (const PlannedRun& run : plan.runs) {
        names.push_back(run.name + ".dat");
        names.push_back(run.name + ".clt");
    }
    if (slurm) names.emplace_back("sample.slurm");
    return names;
}

RunSetKeeper::RunSetKeeper(RunSetDirectory& directory, Warn warn) : directory_(directory), warn_(std::move(warn)) {
    RecordFileList record = read_record_file_list();
    if (!record.found) return;
    if (!record.problem.empty()) {
        warn_(std::string(run_set_record_name) + " cannot be read (" + record.problem +
              "); no earlier file retired");
        return;
    }
    record_read_ = true;

    // Each name once, in the order listed: what casegen last wrote there.
    // A pending entry whose name no longer holds what stood there when the
    // intent was recorded was written by the call that recorded it.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const ListedFile*>, std::less<>> entries;
    std::size_t ignored = 0;
    std::string example;
    for (const ListedFile& f : record.files) {
        if (!is_run_set_file_name(f.name)) {
            if (ignored++ == 0) example = f.name;
            continue;
        }
        auto& list = entries[f.name];
        if (list.empty()) order.push_back(f.name);
        list.push_back(&f);
    }
    if (ignored > 0) {
        warn_(std::string(run_set_record_name) + " lists " + std::to_string(ignored) +
              (ignored == 1 ? " name" : " names") + " casegen never writes (\"" + printable(example) +
              "\"" + (ignored == 1 ? "" : " and more") + "); ignored");
    }
    for (const std::string& name : order) {
        const std::optional<FileState> now = directory_.regular_file_state(name);
        if (!now) continue;
        std::optional<FileState> written;
        bool written_since_intent = false;
        for (const ListedFile* f : entries[name]) {
            if (!f->pending) {
                written = f->state;
            } else if (f->state != now) {
                written_since_intent = true;
            }
        }
        if (written_since_intent) written = now;
        if (written) earlier_.emplace_back(name, *written);
    }
}

void RunSetKeeper::begin(std::vector<std::string> names, bool keeps_record) {
    // Each name once, in writing order, kept in the memory of the names
    // given; writing_ holds views of the names kept, which stay where they
    // are once kept.
    names_ = std::move(names);
    writing_.clear();
    writing_.reserve(names_.size());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < names_.size(); ++k) {
        if (writing_.contains(names_[k])) continue;
        if (kept != k) names_[kept] = std::move(names_[k]);
        writing_.insert(names_[kept]);
        ++kept;
    }
    names_.resize(kept);
    keeps_record_ = keeps_record;
    if (keeps_record_) {
        directory_.start_noting_closed_files(names_.size());
    } else {
        directory_.stop_noting_closed_files();
    }
    if (!keeps_record_ && !record_read_) return;

    listed_.clear();
    listed_.reserve(earlier_.size() + names_.size());
    for (const auto& [name, state] : earlier_) listed_.push_back({name, false, state});
    for (const std::string& name : names_) listed_.push_back({name, true, directory_.regular_file_state(name)});
    write_record_file(directory_, [&](const JsonWriter::Sink& out) { write_intent_record(out, listed_); });
}

void RunSetKeeper::retire() {
    for (const auto& [name, state] : earlier_) {
        if (writing_.contains(name)) continue;
        const std::optional<FileState> now = directory_.regular_file_state(name);
        if (!now) continue;
        if (*now == state) {
            directory_.remove(name, retiring_step);
        } else {
            warn_(printable(name) + " changed since casegen wrote it; kept");
        }
    }
}

void RunSetKeeper::finish(const RunSetFacts* facts) {
    if (!keeps_record_ && !record_read_) return;
    retire();
    if (!keeps_record_ || facts == nullptr) {
        directory_.stop_noting_closed_files();
        directory_.remove(run_set_record_name, "removing the run set record");
        return;
    }
    // Each name holds the file this call put there, as it was when closed;
    // a name whose state was not noted is looked at.
    std::unordered_map<std::string_view, const std::optional<FileState>*> closed;
    closed.reserve(directory_.closed_files().size());
    for (const ClosedFile& f : directory_.closed_files()) closed[f.name] = &f.state;
    listed_.clear();
    listed_.reserve(names_.size());
    for (const std::string& name : names_) {
        const auto noted = closed.find(name);
        if (noted != closed.end() && noted->second->has_value()) {
            listed_.push_back({name, false, *noted->second});
        } else if (std::optional<FileState> state = directory_.regular_file_state(name)) {
            listed_.push_back({name, false, state});
        }
    }
    directory_.stop_noting_closed_files();
    write_record_file(directory_, [&](const JsonWriter::Sink& out) { write_run_set_record(out, listed_, *facts); });
}

}  // namespace casegen
