#include "files/file_operation.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.hpp"
#include "files/names_at_lock.hpp"

namespace casegen {

namespace {

enum class Fault : std::uint8_t { none, fail, kill };

std::int64_t operation_count = 0;
std::int64_t faulty_operation = 0;
Fault fault = Fault::none;
int fault_error = EIO;

}  // namespace

namespace io_faults {
void fail_at(std::int64_t k, int error_number) {
    operation_count = 0;
    faulty_operation = k;
    fault = k == 0 ? Fault::none : Fault::fail;
    fault_error = error_number;
}
void kill_at(std::int64_t k) {
    operation_count = 0;
    faulty_operation = k;
    fault = k == 0 ? Fault::none : Fault::kill;
}
std::int64_t operations() { return operation_count; }
}  // namespace io_faults

void begin_operation(const FileStep& file, const char* operation) {
    ++operation_count;
    if (fault == Fault::none || operation_count != faulty_operation) return;
    if (fault == Fault::kill) ::kill(::getpid(), SIGKILL);
    fail_operation(file, operation, fault_error);
}

void fail_operation(const FileStep& file, const char* operation, int error_number) {
    fail_file(file.name, operation, error_number, file.step);
}

void fail_not_regular(const FileStep& file, mode_t type) {
    // A directory keeps the system's own words, as it always has.
    if (S_ISDIR(type)) fail_operation(file, "open", EISDIR);
    fail_file_reason(file.name, "open", "not a regular file", file.step);
}

std::optional<struct stat> examine_output_name(const FileStep& file) {
    begin_operation(file, "open");
    if (!may_hold_file(file.name)) return std::nullopt;
    struct stat st {};
    if (::lstat(file.name.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        fail_operation(file, "open", errno);
    }
    if (S_ISLNK(st.st_mode)) return std::nullopt;  // the link is replaced, never followed
    if (!S_ISREG(st.st_mode)) fail_not_regular(file, st.st_mode);
    return st;
}

}  // namespace casegen
