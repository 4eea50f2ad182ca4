// A file's content digest: XXH3 (64 bits) of its exact bytes, made from the
// bytes as they are written and, to judge a file found at a name, from the
// bytes read from it. What a run set record lists to tell casegen's files
// from anyone else's, whatever their times say.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casegen {

// The digest of bytes given whole.
std::uint64_t content_digest(std::string_view bytes);

// The digest of bytes given piece by piece.
class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(ContentDigest&&) noexcept;
    ContentDigest& operator=(ContentDigest&&) noexcept;
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest as the record writes it: sixteen lower-case hexadecimal digits.
std::string digest_text(std::uint64_t digest);
// The digest of such a text; none for any other text.
std::optional<std::uint64_t> digest_of_text(std::string_view text);

// What stands at a name of the current directory (lstat: a link is no
// regular file): a regular file's size and content digest, read from it;
// none for anything else, nothing, or a file that cannot be read.
struct FileContent {
    std::int64_t size = 0;
    std::uint64_t digest = 0;
    bool operator==(const FileContent&) const = default;
};
std::optional<FileContent> regular_file_content(const std::string& name);

}  // namespace casegen
