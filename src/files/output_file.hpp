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
//
// A file of a run set's directory is not renamed by its close: it is staged
// there, and the directory puts the whole run set in place at once
// (run_set_directory.hpp).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "files/content_digest.hpp"
#include "files/file_operation.hpp"

namespace casegen {

class RunSetDirectory;

class OutputFile {
public:
    // A file replaced on its own, outside a run set's directory (a picture
    // of the plan). `name` loses its leading and trailing blanks; `step`
    // says, for a diagnostic, what the program was doing with this file.
    // Looks at what stands at the name; nothing is created yet.
    OutputFile(std::string_view name, std::string step);
    // Without close(): removes the temporary file, the name keeps its old
    // content. Only reached when a failure is on its way out.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Bytes as they stand; they go out in blocks.
    void write(std::string_view bytes);

    // Writes out what is pending and closes the new file; a file on its own
    // is then renamed over its name, a run set's file staged.
    void close();

private:
    friend class RunSetDirectory;
    OutputFile(RunSetDirectory* directory, std::string_view name, std::string step);

    // Pending bytes are written out once this much has gathered.
    static constexpr std::size_t flush_threshold = std::size_t{1} << 16;

    void begin(const char* operation);
    void flush();
    // Creates the new file, whose first bytes decide its mode.
    void create(std::string_view first_bytes);
    // Writes bytes out at once, after what is already out.
    void write_out(std::string_view bytes);

    RunSetDirectory* directory_;  // none for a file on its own
    FileStep file_;
    std::string temporary_;
    std::string pending_;
    std::int64_t size_ = 0;
    ContentDigest digest_;
    bool replaces_ = false;  // a regular file stands at the name
    mode_t old_permissions_ = 0;
    int fd_ = -1;
};

}  // namespace casegen
