/*
 * Keeps one list of notes for the whole process, which grows only between a start and a stop call;
 * a forgotten name gets a further note without a state and its earlier notes stay, so a reader
 * must let a name's last note win.
 */
#include "files/closed_file_states.hpp"

#include <sys/stat.h>

namespace casegen {

namespace {

struct Notes {
    bool noting = false;
    std::vector<ClosedFile> files;
};

Notes notes;

}  // namespace

void start_noting_closed_files(std::size_t expected) {
    notes.files.clear();
    notes.files.reserve(expected);
    notes.noting = true;
}

void stop_noting_closed_files() {
    notes.files.clear();
    notes.noting = false;
}

void note_closed_file(const std::string& name, int fd) {
    if (!notes.noting) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        forget_closed_file(name);
        return;
    }
    notes.files.push_back({name, file_state_of(st)});
}

void forget_closed_file(std::string_view name) {
    if (notes.noting) notes.files.push_back({std::string(name), std::nullopt});
}

const std::vector<ClosedFile>& closed_files() { return notes.files; }

}  // namespace casegen
