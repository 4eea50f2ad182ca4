// What this program left at each name it wrote: the file's size and
// modification time, taken from its open handle right after its last byte
// went out. The run set record lists them without looking at every file
// again by name, and a file that anyone changes after casegen closed it
// shows as changed, where a later look would take it as casegen's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_state.hpp"

namespace casegen {

// One note: a name and the state its file was closed with, or none when
// the name was written otherwise since.
struct ClosedFile {
    std::string name;
    std::optional<FileState> state;
};

// From now on, every output file closed notes its state; anything noted
// before is forgotten. Off until called: a call that keeps no record takes
// no state. Room is made for `expected` notes at once.
void start_noting_closed_files(std::size_t expected = 0);

// Stops noting and forgets every note.
void stop_noting_closed_files();

// When noting: takes the state of the open file `fd` for `name`, which it
// is about to be put at (or stands at). A handle whose state cannot be
// taken leaves the name without one.
void note_closed_file(const std::string& name, int fd);

// When noting: the name was written other than through a noted handle, so
// its state is no longer known.
void forget_closed_file(std::string_view name);

// The notes in the order taken; of several for one name, the last holds.
// Kept in a plain list, which the writing of tens of megabytes between two
// notes does not scatter out of the cache as a table would.
const std::vector<ClosedFile>& closed_files();

}  // namespace casegen
