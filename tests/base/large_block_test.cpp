// A large block is zeroed, writable to its last byte, and a block asked for
// huge pages starts where a huge page does (only such a range can be backed
// by one), whatever the size asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/large_block.hpp"

namespace casegen {
namespace {

TEST(LargeBlock, ZeroedAndWritableInBothKinds) {
    constexpr std::size_t mb = std::size_t{1} << 20;
    const struct {
        std::size_t bytes;
        bool huge_pages;
    } cases[] = {{0, false}, {1, false}, {4096, false}, {5 * mb + 3, false},
                 {1, true},  {2 * mb, true}, {2 * mb + 1, true}, {5 * mb + 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.huge_pages ? " bytes, huge pages" : " bytes"));
        LargeBlock block(c.bytes, c.huge_pages);
        ASSERT_NE(block.data(), nullptr);
        EXPECT_EQ(block.size(), c.bytes);
        auto* bytes = static_cast<unsigned char*>(block.data());
        EXPECT_TRUE(std::all_of(bytes, bytes + c.bytes, [](unsigned char b) { return b == 0; }));
        std::fill(bytes, bytes + c.bytes, 0xa5);
        if (c.bytes > 0) {
            EXPECT_EQ(bytes[c.bytes - 1], 0xa5);
        }
        if (c.huge_pages) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (2 * mb), 0u);
        }
    }
}

}  // namespace
}  // namespace casegen
