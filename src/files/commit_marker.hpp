// What a call puts in place, written down before it starts: once every file
// of a run set is written (and on disk), the call keeps the marker
// .casegen-commit in the directory while it renames the files over their
// names, retires the earlier run set's files and removes what it removes.
// Killed in between, the next call that takes the lock finds the marker and
// finishes the work it lists; without a marker, a killed call's files are
// only temporaries, which the next call sweeps away.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/content_digest.hpp"

namespace casegen {

// The marker's name, in the directory it serves.
inline constexpr std::string_view commit_marker_name = ".casegen-commit";

struct CommitMarker {
    struct Rename {
        std::string temporary;
        std::string name;
    };
    // An earlier file, retired only while its content is this.
    struct Retired {
        std::string name;
        FileContent content;
    };

    std::vector<Rename> renames;
    std::vector<Retired> retired;
    std::vector<std::string> removed;
};

// The marker's text: a line a rename, retired file or removal, each name
// given with its length ("10:r00a00.dat"), so that no byte of a name can
// break a line, then "end".
std::string commit_marker_text(const CommitMarker& marker);

// The marker of such a text; none for a text cut short or of another form.
std::optional<CommitMarker> parse_commit_marker(std::string_view text);

}  // namespace casegen
