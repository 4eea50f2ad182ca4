#include "files/closed_file_states.hpp"

#include <sys/stat.h>

#include <functional>
#include <unordered_map>

namespace casegen {

namespace {

// Looks names up as string views, without making a string of each.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct NotedStates {
    bool noting = false;
    std::unordered_map<std::string, ClosedFileState, NameHash, std::equal_to<>> states;
};

NotedStates noted;

}  // namespace

void start_noting_closed_files() {
    noted.states.clear();
    noted.noting = true;
}

void stop_noting_closed_files() {
    noted.states.clear();
    noted.noting = false;
}

void note_closed_file(const std::string& name, int fd) {
    if (!noted.noting) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        forget_closed_file(name);
        return;
    }
    noted.states[name] = {static_cast<std::int64_t>(st.st_size),
                          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void forget_closed_file(std::string_view name) {
    if (noted.states.empty()) return;
    if (const auto it = noted.states.find(name); it != noted.states.end()) noted.states.erase(it);
}

std::optional<ClosedFileState> closed_file_state(std::string_view name) {
    const auto it = noted.states.find(name);
    if (it == noted.states.end()) return std::nullopt;
    return it->second;
}

}  // namespace casegen
