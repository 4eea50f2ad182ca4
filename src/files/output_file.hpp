// Output files, written so that a name only ever holds complete contents.
// A file is written whole under a temporary name in the same directory
// (see temporary_files.hpp) and then renamed over its name: until that
// rename the name keeps its old bytes, after it the new ones, whatever stops
// the program in between. What stands at the name is replaced, never
// written through: a symbolic link is replaced by the file (its target is
// not touched), a file with other hard links gets a new inode (the other
// names keep the old content). A directory, FIFO, device or socket at the
// name is a failure. The new file keeps the permission bits of the regular
// file it replaces; otherwise it gets 0666 less the umask, or 0777 less the
// umask when it begins with "#!" (a script).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_operation.hpp"
#include "record/write_statement.hpp"

namespace casegen {

class OutputFile {
public:
    // `name` loses its leading and trailing blanks; `step` says, for a
    // diagnostic, what the program was doing with this file. Looks at what
    // stands at the name; nothing is created yet.
    OutputFile(std::string_view name, std::string step);
    // Without close(): removes the temporary file, the name keeps its old
    // content. Only reached when a failure is on its way out.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // One write statement.
    void write(const RecordTemplate& tmpl, std::initializer_list<Item> items);

    // One line of text as it stands, and its newline: what write("(a)",
    // {text}) writes, without the template.
    void write_line(std::string_view text) {
        pending_.append(text);
        pending_.push_back('\n');
        if (pending_.size() >= flush_threshold) flush();
    }

    // Lines as they stand, each with its newline.
    void write_text(std::string_view lines) {
        pending_.append(lines);
        if (pending_.size() >= flush_threshold) flush();
    }

    // Everything written so far, while none of it has gone out to the new
    // file (before close); nullopt once some has.
    std::optional<std::string_view> contents_so_far() const;

    // Writes out what is pending, closes the new file and renames it over
    // the name.
    void close();

    // Like close(), but keeps the new file open, so that append_records on
    // the same name writes through this handle without opening the file
    // again (which a read-only file would refuse).
    void close_keeping_open_for_appends();

private:
    // Pending records are written out once this much has gathered.
    static constexpr std::size_t flush_threshold = std::size_t{1} << 16;

    void flush();
    void create();
    void put_in_place();

    FileStep file_;
    std::string temporary_;
    ByteBuffer pending_;
    bool replaces_ = false;  // a regular file stands at the name
    mode_t old_permissions_ = 0;
    int fd_ = -1;
};

// Appends records to the end of the named file with one write (O_APPEND),
// whatever the file holds: a last line without a newline is continued, a
// missing file is created with just these records. The file must be a
// regular file; a symbolic link, directory, FIFO, device or socket at the
// name is a failure.
void append_records(std::string_view name, const std::string& step, const RecordTemplate& tmpl,
                    std::initializer_list<Item> items);

// Closes the handle that close_keeping_open_for_appends kept open for the
// named file, if any, and checks the close: a failure that only the close
// reports (on a network file system) is an ordinary failure of `step`.
void close_appends(std::string_view name, const std::string& step);

}  // namespace casegen
