// Every failure of the program travels as one Failure carrying the single
// diagnostic line that the entry point prints before it exits with status 1.
// A fault of casegen itself is an InternalError instead, so that it is never
// reported as if the user's deck or files had failed.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace casegen {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault in casegen, not in its input: a record template descriptor that
// does not suit its item, a write that would run past its text field.
class InternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The exit status of an internal error (EX_SOFTWARE of sysexits).
inline constexpr int internal_error_exit_status = 70;

// "standard input:14: unreadable item "#" while reading the f tab line ...",
// followed by "; " and the hint when there is one.
[[noreturn]] void fail_input(std::string_view input, std::int64_t line, std::string_view what,
                             std::string_view step, std::string_view hint = {});

// "r00a00.dat: cannot write: No space left on device, while writing ..."
[[noreturn]] void fail_file(std::string_view file, std::string_view operation, int error_number,
                            std::string_view step);

// Same with a reason of the program's own in place of the system's:
// "r00a00.dat: cannot open: not a regular file, while writing ...".
[[noreturn]] void fail_file_reason(std::string_view file, std::string_view operation,
                                   std::string_view reason, std::string_view step);

// Printable form of a text taken from the input, for a diagnostic: control
// characters and bytes above 126 are shown as \xNN, and it is kept short.
std::string printable(std::string_view text, std::size_t limit = 40);

}  // namespace casegen
