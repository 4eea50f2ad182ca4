#include "jobs/study_jobs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/read_whole.hpp"
#include "base/retry.hpp"
#include "jobs/run_outcome.hpp"

namespace casegen {

namespace {

struct Task {
    std::string job;
    std::string submission;
};

bool is_run_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The bytes of the file `name`; empty when it cannot be opened or read.
// Opened without waiting: a pipe of that name reads as empty, it does not
// hold the call.
std::string file_text(const std::string& name) {
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) return {};
    std::optional<std::string> text = read_whole(fd, std::numeric_limits<std::size_t>::max());
    ::close(fd);
    return text ? std::move(*text) : std::string();
}

// The words of a line: what blanks, tabs and the other white space separate.
std::vector<std::string_view> words(std::string_view line) {
    constexpr std::string_view white = " \t\n\v\f\r";
    std::vector<std::string_view> out;
    for (std::size_t at = line.find_first_not_of(white); at != std::string_view::npos;
         at = line.find_first_not_of(white, at)) {
        const std::size_t end = std::min(line.find_first_of(white, at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// The file's lines, without their newlines.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t newline = std::min(text.find('\n'), text.size());
        out.push_back(text.substr(0, newline));
        text.remove_prefix(std::min(newline + 1, text.size()));
    }
    return out;
}

// Whether the outcome of `run` was written by `task`.
bool has_outcome_of(const std::string& run, const Task& task) {
    const std::string text = file_text(run_outcome_name(run));
    if (text.empty()) return false;
    std::string_view job, submission;
    for (const std::string_view field : words(std::string_view(text).substr(0, text.find('\n')))) {
        if (field.starts_with("job=")) job = field.substr(4);
        if (field.starts_with("submission=")) submission = field.substr(11);
    }
    return job == task.job && (task.submission.empty() || submission == task.submission);
}

}  // namespace

std::size_t tasks_without_outcome(std::string_view jobs_file) {
    const std::string text = file_text(std::string(jobs_file));
    std::map<std::string, Task> latest;
    for (const std::string_view line : lines(text)) {
        const std::vector<std::string_view> fields = words(line);
        if (fields.size() < 2 || !is_run_name(fields[1])) continue;
        latest[std::string(fields[1])] = {std::string(fields[0]), fields.size() > 2 ? std::string(fields[2]) : ""};
    }
    return static_cast<std::size_t>(std::count_if(
        latest.begin(), latest.end(), [](const auto& entry) { return !has_outcome_of(entry.first, entry.second); }));
}

}  // namespace casegen
