// The temporary files under which output files are written before they are
// renamed over their names: ".casegen-tmp-<pid>-<name>", in the directory of
// the name. The process number keeps two programs that cannot lock the
// directory from ever writing into the same temporary file; the fixed
// prefix lets the next run recognise what a killed run left behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casegen {

// The temporary name for `name`, in the same directory, of the process
// whose number is `process` ("12345").
std::string temporary_name(std::string_view name, std::string_view process);

// This process's number as the temporary names show it.
std::string process_number();

// Whether a directory entry has the form of a temporary name.
bool is_temporary_name(std::string_view entry);

// Removes every regular file with a temporary name from the directory open
// at `dir_fd` (which stays open; AT_FDCWD for the current directory).
// Housekeeping: what cannot be read or removed is left alone. Returns the
// directory's other entries, or nullopt when it could not be listed whole.
std::optional<std::vector<std::string>> remove_leftover_temporaries(int dir_fd);

}  // namespace casegen
