// An open file's bytes from where it stands to its end, in one string.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace casegen {

// Reads `fd` to its end; none on a read error, or once more than `limit`
// bytes have come.
std::optional<std::string> read_whole(int fd, std::size_t limit);

}  // namespace casegen
