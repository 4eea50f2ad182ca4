// Output files by the one rule every file of the program follows: open by
// name in the current directory without cutting (creating a missing file),
// cut at the position of the first write, write records in order, close
// before the next file opens.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textrec/write_statement.hpp"

namespace casegen {

class OutputFile {
public:
    // `name` loses its leading and trailing blanks; `step` says, for a
    // diagnostic, what the program was doing with this file.
    OutputFile(std::string_view name, std::string step);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Reads the file to its end, so that the next write appends. A device or
    // pipe has no end to reach and is left where it stands.
    void read_to_end();

    // One write statement.
    void write(const RecordTemplate& tmpl, std::initializer_list<Item> items);

    // Writes out what is pending and closes the file; the file is kept.
    void close();

private:
    void flush();

    std::string name_;
    std::string step_;
    std::string pending_;
    std::int64_t position_ = 0;
    std::int64_t size_at_open_ = 0;
    int fd_ = -1;
    bool regular_ = false;
    bool cut_ = false;
};

// Test seam: makes the k-th file operation (open, read, cut, write or close,
// counted from the last call) fail as an I/O error would. 0 turns it off.
namespace io_faults {
void fail_at(std::int64_t k);
std::int64_t operations();
}  // namespace io_faults

}  // namespace casegen
