// The byte buffer appends exactly the bytes given, whatever their length
// around its fixed-size copies, and keeps them as it grows.
#include "record/byte_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace casegen {
namespace {

TEST(ByteBuffer, AppendsEveryLengthAsAStringWould) {
    // Lengths on both sides of each copy's size, from a source with bytes
    // on both sides of the text that must not be taken along.
    std::string source(100, '\0');
    for (std::size_t k = 0; k < source.size(); ++k) source[k] = static_cast<char>('!' + k % 90);
    ByteBuffer buffer;
    std::string expected;
    for (std::size_t n = 0; n <= 70; ++n) {
        const std::string_view text = std::string_view(source).substr(n % 7 + 1, n);
        buffer.append(text);
        buffer.push_back('\n');
        expected += text;
        expected += '\n';
        ASSERT_EQ(buffer.view(), expected) << n;
    }
    EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(ByteBuffer, ResizesAndMovesLikeAString) {
    ByteBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    buffer.append("abc");
    buffer.resize(6, ' ');
    EXPECT_EQ(buffer.view(), "abc   ");
    buffer.resize(8);
    EXPECT_EQ(buffer.view(), std::string_view("abc   \0\0", 8));
    buffer.resize(2);
    EXPECT_EQ(buffer.view(), "ab");
    buffer.reserve(1000);
    EXPECT_GE(buffer.capacity(), 1000u);
    EXPECT_EQ(buffer.view(), "ab");

    ByteBuffer other(std::move(buffer));
    EXPECT_EQ(other.view(), "ab");
    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_GE(other.capacity(), 1000u) << "clearing keeps the room";
}

}  // namespace
}  // namespace casegen
