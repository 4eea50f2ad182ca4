#include "jobs/study_jobs.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

// Whether the outcome of `run` was written by `task`.
bool has_outcome_of(const std::string& run, const Task& task) {
    std::ifstream file(run_outcome_name(run));
    std::string line;
    if (!std::getline(file, line)) return false;
    std::istringstream fields(line);
    std::string field, job, submission;
    while (fields >> field) {
        if (field.starts_with("job=")) job = field.substr(4);
        if (field.starts_with("submission=")) submission = field.substr(11);
    }
    return job == task.job && (task.submission.empty() || submission == task.submission);
}

}  // namespace

std::size_t tasks_without_outcome(std::string_view jobs_file) {
    std::ifstream file{std::string(jobs_file)};
    std::map<std::string, Task> latest;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string run;
        Task task;
        if (fields >> task.job >> run && is_run_name(run)) {
            fields >> task.submission;
            latest[run] = std::move(task);
        }
    }
    return static_cast<std::size_t>(std::count_if(
        latest.begin(), latest.end(), [](const auto& entry) { return !has_outcome_of(entry.first, entry.second); }));
}

}  // namespace casegen
