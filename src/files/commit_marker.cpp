/*
 * Turns a commit marker into text and back. The writer puts out renames, then retired files, then
 * removals, and closes with an end line. The reader takes piece after piece off the front of the
 * text and sorts each line into its list by its leading word. A piece that does not fit gives up
 * the whole marker, so a half-read list is never returned.
 */
#include "files/commit_marker.hpp"

#include <charconv>
#include <cstdint>

namespace casegen {

namespace {

constexpr std::string_view first_line = "casegen commit 1\n";

// The length counts bytes, so a name with blanks, colons or newlines reads back unchanged: "a b"
// becomes "3:a b".
void append_name(std::string& out, std::string_view name) {
    out += std::to_string(name.size());
    out += ':';
    out += name;
}

// Reads the text from its front on, each piece taken off as it is read.
class MarkerText {
public:
    explicit MarkerText(std::string_view text) : rest_(text) {}

    // Takes nothing off when the text does not match, which lets the parser try one leading word
    // after another.
    bool word(std::string_view expected) {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    template <typename Number>
    bool number(Number& value) {
        // from_chars skips no blanks and reports a number too large for its type as an error;
        // "10:r00" gives 10 and leaves ":r00".
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc() || end == rest_.data()) return false;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return true;
    }

    bool name(std::string& out) {
        std::size_t length = 0;
        // The length is compared with what is left after the colon; substr alone would quietly
        // shorten a name that is cut off.
        if (!number(length) || !word(":") || length > rest_.size()) return false;
        out.assign(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return !out.empty();
    }

    bool digest(std::uint64_t& out) {
        if (rest_.size() < 16) return false;
        const std::optional<std::uint64_t> read = digest_of_text(rest_.substr(0, 16));
        if (!read) return false;
        out = *read;
        rest_.remove_prefix(16);
        return true;
    }

    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

}  // namespace

std::string commit_marker_text(const CommitMarker& marker) {
    std::string out(first_line);
    for (const CommitMarker::Rename& r : marker.renames) {
        out += "rename ";
        append_name(out, r.temporary);
        out += ' ';
        append_name(out, r.name);
        out += '\n';
    }
    for (const CommitMarker::Retired& r : marker.retired) {
        out += "retire ";
        append_name(out, r.name);
        out += ' ' + std::to_string(r.content.size) + ' ' + digest_text(r.content.digest) + '\n';
    }
    for (const std::string& name : marker.removed) {
        out += "remove ";
        append_name(out, name);
        out += '\n';
    }
    out += "end\n";
    return out;
}

std::optional<CommitMarker> parse_commit_marker(std::string_view text) {
    MarkerText in(text);
    if (!in.word(first_line)) return std::nullopt;
    CommitMarker marker;
    while (true) {
        // Bytes after the end line spoil the marker, and a text that stops at a line's end before
        // it matches none of the words below.
        if (in.word("end\n")) return in.at_end() ? std::optional<CommitMarker>(std::move(marker)) : std::nullopt;
        if (in.word("rename ")) {
            CommitMarker::Rename r;
            if (!in.name(r.temporary) || !in.word(" ") || !in.name(r.name) || !in.word("\n")) return std::nullopt;
            marker.renames.push_back(std::move(r));
        } else if (in.word("retire ")) {
            CommitMarker::Retired r;
            // The size is signed and from_chars accepts a minus sign, so a negative one is turned
            // away here.
            if (!in.name(r.name) || !in.word(" ") || !in.number(r.content.size) || r.content.size < 0 ||
                !in.word(" ") || !in.digest(r.content.digest) || !in.word("\n"))
                return std::nullopt;
            marker.retired.push_back(std::move(r));
        } else if (in.word("remove ")) {
            std::string name;
            if (!in.name(name) || !in.word("\n")) return std::nullopt;
            marker.removed.push_back(std::move(name));
        } else {
            return std::nullopt;
        }
    }
}

}  // namespace casegen
