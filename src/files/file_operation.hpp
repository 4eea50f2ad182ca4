// What every output file operation shares: one count of operations for the
// fault seam, and the checks that turn a failed system call into the
// program's one diagnostic line ("<file>: cannot <operation>: <reason>,
// while <step>").
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casegen {

// An output file being handled: the name the user knows it by and what the
// program is doing with it, both for diagnostics.
struct FileStep {
    std::string name;
    std::string step;
};

// Counts one operation on the file ("open", "create", "set permissions",
// "write", "close" or "rename"); the fault seam may turn it into a failure
// (thrown as Failure) or a kill here, before the operation is made.
void begin_operation(const FileStep& file, const char* operation);

// The diagnostic of a failed operation, thrown.
[[noreturn]] void fail_operation(const FileStep& file, const char* operation, int error_number);

// Looks at what stands at the file's name (operation "open"): nothing or a
// symbolic link give no result, a regular file its status; a directory,
// FIFO, device or socket is a failure, and so is a name that cannot be
// looked up.
std::optional<struct stat> examine_output_name(const FileStep& file);

// The failure for a name that is not a regular file, given its file type
// (st_mode): "Is a directory" for a directory, else "not a regular file".
[[noreturn]] void fail_not_regular(const FileStep& file, mode_t type);

// Test seam: from the next operation on, counting from 1, operation k fails
// as an I/O error would (with `error_number`), or the process kills itself
// with SIGKILL just before it. 0 turns the seam off.
namespace io_faults {
void fail_at(std::int64_t k, int error_number = EIO);
void kill_at(std::int64_t k);
// Operations counted since the last fail_at or kill_at.
std::int64_t operations();
}  // namespace io_faults

}  // namespace casegen
