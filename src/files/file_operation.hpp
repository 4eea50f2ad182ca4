// What every file operation in a run set's directory shares: the checks that
// turn a failed system call into the program's one diagnostic line
// ("<file>: cannot <operation>: <reason>, while <step>"), and the count of
// operations that the fault seam of the tests hooks into.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casegen {

// A file being handled: the name the user knows it by and what the program
// is doing with it, both for diagnostics.
struct FileStep {
    std::string name;
    std::string step;
};

// A file's name as given, without its leading and trailing blanks.
std::string_view strip_blanks(std::string_view name);

// The mode a new file is asked for, decided by its first bytes (the umask
// takes its bits off): 0777 for a script ("#!"), else 0666.
mode_t new_file_mode(std::string_view first_bytes);

// Writes all of `bytes` to `fd`; a failure is the operation "write".
void write_whole(int fd, std::string_view bytes, const FileStep& file);

// The diagnostic of a failed operation, thrown.
[[noreturn]] void fail_operation(const FileStep& file, const char* operation, int error_number);

// The failure for a name that is not a regular file, given its file type
// (st_mode): "Is a directory" for a directory, else "not a regular file".
[[noreturn]] void fail_not_regular(const FileStep& file, mode_t type);

// Counts the operations on a directory's files ("open", "create", "set
// permissions", "write", "close", "rename", "remove"), one by one from 1.
// For the tests it can turn operation k into a failure (thrown as Failure,
// as an I/O error would be) or into a kill of the process just before it.
class FileFaults {
public:
    FileFaults() = default;
    static FileFaults fail_at(std::int64_t k, int error_number = EIO) { return {Fault::fail, k, error_number}; }
    static FileFaults kill_at(std::int64_t k) { return {Fault::kill, k, 0}; }

    // Counts one operation on the file, which may then fail or kill.
    void begin(const FileStep& file, const char* operation);

    // Operations counted so far.
    std::int64_t operations() const { return count_; }

private:
    enum class Fault : std::uint8_t { none, fail, kill };
    FileFaults(Fault fault, std::int64_t k, int error_number) : fault_(fault), at_(k), error_(error_number) {}

    Fault fault_ = Fault::none;
    std::int64_t at_ = 0;
    int error_ = EIO;
    std::int64_t count_ = 0;
};

}  // namespace casegen
