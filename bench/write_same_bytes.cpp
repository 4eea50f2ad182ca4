// Writes the 25 files of the study A run set, byte for byte, each with open,
// one write and close, and does nothing else: what the file system alone
// costs for the bytes casegen writes, linked like casegen.
#include <fcntl.h>
#include <unistd.h>

#include "golden_run_set.hpp"

int main() {
    for (std::size_t i = 0; i < golden_run_set_size; ++i) {
        const EmbeddedFile& file = golden_run_set[i];
        const int fd = ::open(file.name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return 1;
        if (::write(fd, file.bytes, file.size) != static_cast<ssize_t>(file.size)) return 1;
        if (::close(fd) != 0) return 1;
    }
    return 0;
}
