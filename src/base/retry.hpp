// A system call that a signal interrupts before it has done anything fails
// with EINTR; it is simply made again. Every such call of the program goes
// through this one loop.
#pragma once

#include <cerrno>

namespace casegen {

// Calls `call` until it returns something other than -1 with errno EINTR,
// and returns that. Not for close(): Linux releases the descriptor even
// when close reports EINTR, so a second close could hit another file.
template <typename Call>
auto retry_interrupted(Call call) -> decltype(call()) {
    while (true) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

}  // namespace casegen
