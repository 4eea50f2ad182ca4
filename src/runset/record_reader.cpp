/*
 * Reads from a run set record only its leading file list and the format after it, without parsing
 * the rest. The file's bytes pass through a filter that shortens blanks, then through an iterator
 * into the SAX parser, whose events drive a small state machine. That machine stops the parse by
 * returning false, both on a problem and once the format is known, so a separate flag tells
 * success from failure. Problems come back as text in the result.
 */
#include "runset/record_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/retry.hpp"

namespace casegen {

namespace {

using Json = nlohmann::json;

// The record's bytes as the parser takes them: a run of blanks outside
// strings comes as one blank, so that the parser, which holds the bytes
// between two tokens, never holds more than a few of them.
class CompactedBytes {
public:
    // Keeps a reference to the caller's read function, which must outlive this object.
    explicit CompactedBytes(const RecordRead& read) : read_(read) {}

    // The next byte, or -1 at the end.
    int next() {
        // Outside strings `{  "a" :` followed by a line break and `1` comes out as `{ "a" : 1`;
        // inside them every byte passes unchanged, blanks included.
        while (true) {
            const int c = raw();
            if (c < 0) return c;
            if (in_string_) {
                if (escaped_) {
                    escaped_ = false;
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    in_string_ = false;
                }
                return c;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                if (blank_) continue;
                blank_ = true;
                return ' ';
            }
            blank_ = false;
            if (c == '"') in_string_ = true;
            return c;
        }
    }

    // Counts the bytes as the file has them, dropped blanks included, so that a position in a
    // message fits the file and not the shortened text.
    std::int64_t bytes_read() const { return total_; }
    bool failed() const { return failed_; }

private:
    int raw() {
        if (begin_ == end_) {
            const std::ptrdiff_t n = read_(buffer_, sizeof buffer_);
            if (n <= 0) {
                // A read of 0 is the end and a negative one an error; both look like the end to
                // the parser, and only this flag keeps them apart.
                failed_ = failed_ || n < 0;
                return -1;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        ++total_;
        // Unsigned, so that a byte 0xFF is 255 and not the -1 that means the end.
        return static_cast<unsigned char>(buffer_[begin_++]);
    }

    const RecordRead& read_;
    char buffer_[1 << 16];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t total_ = 0;
    bool failed_ = false;
    bool in_string_ = false;
    bool escaped_ = false;
    bool blank_ = false;
};

// The bytes as an input iterator, which the parser reads one at a time.
class CompactedIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    CompactedIterator() = default;
    // The first byte is fetched at once, because reading through the iterator only shows the byte
    // it already holds.
    explicit CompactedIterator(CompactedBytes& bytes) : bytes_(&bytes) { advance(); }

    char operator*() const { return static_cast<char>(current_); }
    CompactedIterator& operator++() {
        advance();
        return *this;
    }
    CompactedIterator operator++(int) {
        CompactedIterator before = *this;
        advance();
        return before;
    }
    // Two iterators are equal when both or neither are at the end, which is all the parser's
    // comparison with the default-made end iterator needs.
    bool operator==(const CompactedIterator& other) const { return at_end() == other.at_end(); }

private:
    void advance() { current_ = bytes_ != nullptr ? bytes_->next() : -1; }
    bool at_end() const { return current_ < 0; }

    // Shared by all copies of the iterator: advancing one takes the byte from the others too.
    CompactedBytes* bytes_ = nullptr;
    int current_ = -1;
};

// Takes the top-level object's first member, which must be "files", an
// array of entries, and then "format"; stops at that.
class FileListReader : public nlohmann::json_sax<Json> {
public:
    // Filled only until an entry of the old kind turns up; the names below are gathered from
    // entries of both kinds.
    std::vector<ListedFile> files;
    std::vector<std::string> names;
    std::int32_t format = 0;
    bool old_entries = false;  // entries of format 1
    std::string problem;
    // Set only with an accepted format; the parse's own result cannot tell, being false for a
    // deliberate stop as well.
    bool complete = false;

    bool null() override { return value("null"); }
    bool boolean(bool v) override {
        // An intent's pending entries, of the first format alone.
        if (in_entry() && key_ == "pending" && v) {
            old_entries = true;
            return true;
        }
        return value("true or false");
    }
    bool number_integer(number_integer_t v) override { return integer(static_cast<std::int64_t>(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        // Refused before the cast, which would turn a larger value into a negative one.
        if (v > static_cast<number_unsigned_t>(INT64_MAX)) return value("not a whole number of 64 bits");
        return integer(static_cast<std::int64_t>(v));
    }
    bool number_float(number_float_t, const string_t&) override { return value("not a whole number"); }
    bool string(string_t& v) override {
        if (in_entry() && key_ == "name") {
            entry_.name = v;
            have_name_ = true;
            return true;
        }
        if (in_entry() && key_ == "xxh3") {
            const std::optional<std::uint64_t> digest = digest_of_text(v);
            // The digest is checked while parsing, so a bad one stops the reading at its entry.
            if (!digest) return fail("a digest that is not 16 hexadecimal digits");
            entry_.content.digest = *digest;
            have_digest_ = true;
            return true;
        }
        return value("a string");
    }
    bool binary(binary_t&) override { return value("binary data"); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            ++depth_;
            return true;
        }
        // Objects are taken in two places only, at the top and directly in the file list; one
        // nested in an entry is refused.
        if (depth_ == 2 && in_files_) {
            ++depth_;
            entry_ = ListedFile();
            // Cleared for each entry, so that what an earlier one had cannot stand in for what
            // this one lacks.
            have_name_ = have_size_ = have_digest_ = have_time_ = false;
            return true;
        }
        return value("an object");
    }
    bool key(string_t& k) override {
        if (depth_ == 1) {
            // in_files_ stays true after the array has closed, so this asks for the first member
            // only and the next line for the one after the list.
            if (!in_files_ && k != "files") return fail("its first member is not the file list");
            if (files_done_ && k != "format") return fail("the file list is not followed by the format");
            return true;
        }
        key_ = k;
        return true;
    }
    bool end_object() override {
        // The format ends the parse as soon as it is read, so reaching the top object's end means
        // that something is missing.
        if (depth_ == 1) return fail(files_done_ ? "it has no format" : "it has no file list");
        --depth_;
        if (!have_name_) return fail("a file list entry without a name");
        // A modification time marks the old kind of entry. The mark lasts: from then on no entry
        // needs a size or a digest.
        if (have_time_) old_entries = true;
        if (!old_entries && (!have_size_ || !have_digest_)) return fail("a file without its size and digest");
        // The name is copied before the entry is moved from on the next line.
        names.push_back(entry_.name);
        if (!old_entries) files.push_back(std::move(entry_));
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1 && !in_files_) {
            in_files_ = true;
            ++depth_;
            return true;
        }
        return value("an array");
    }
    bool end_array() override {
        --depth_;
        // Only the file list can end here, since start_array refuses any other array.
        files_done_ = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // parse_record_file_list compares the problem with these very words to add the byte
        // position; change both together.
        return fail("no JSON");
    }

private:
    bool in_entry() const { return depth_ == 3; }

    bool integer(std::int64_t v) {
        // At this depth and after the list, key() has let through no member but the format.
        if (depth_ == 1 && files_done_) {
            if (v < 1 || v > run_set_record_format) return fail("a format this casegen does not know");
            format = static_cast<std::int32_t>(v);
            complete = true;
            return false;  // nothing after the format is read
        }
        if (in_entry() && key_ == "size") {
            if (v < 0) return value("not a whole number of 0 or more");
            entry_.content.size = v;
            have_size_ = true;
            return true;
        }
        if (in_entry() && key_ == "mtime_ns") {
            // The time's value is not kept; that it is there is what counts.
            have_time_ = true;
            return true;
        }
        return value("a number");
    }

    // Refuses a value that has no place where it stands and returns false to stop the parser. The
    // depth picks the wording: a string for the size of an entry gives: a string as "size" of a
    // file list entry.
    bool value(const std::string& what) {
        if (depth_ == 0) return fail("it is no JSON object");
        if (depth_ == 1 && !in_files_) return fail("its first member is not the file list");
        if (depth_ == 1) return fail(what + " as its format");
        if (depth_ == 2) return fail(what + " in the file list");
        return fail(what + " as \"" + key_ + "\" of a file list entry");
    }

    bool fail(std::string why) {
        // The first problem is the one reported.
        if (problem.empty()) problem = std::move(why);
        return false;
    }

    // 0 outside everything, 1 in the top object, 2 in the file list, 3 in one of its entries.
    int depth_ = 0;
    bool in_files_ = false;
    bool files_done_ = false;
    std::string key_;
    ListedFile entry_;
    bool have_name_ = false, have_size_ = false, have_digest_ = false, have_time_ = false;
};

}  // namespace

RecordFileList parse_record_file_list(const RecordRead& read) {
    RecordFileList result;
    result.found = true;
    CompactedBytes bytes(read);
    FileListReader reader;
    try {
        Json::sax_parse(CompactedIterator(bytes), CompactedIterator(), &reader);
    } catch (const std::exception&) {
        if (reader.problem.empty()) reader.problem = "it cannot be parsed";
    }
    // Asked first, because a failed read looks to the parser like text cut short, and its
    // complaint would hide the real cause.
    if (bytes.failed()) {
        result.problem = "read error";
    } else if (!reader.complete) {
        result.problem = reader.problem.empty() ? "it ends before its file list and format do" : reader.problem;
        if (result.problem == "no JSON") result.problem += " at byte " + std::to_string(bytes.bytes_read());
    } else {
        // One old entry makes the record format 1, whatever number it states. Files are passed on
        // only for the current format; for an earlier one the caller gets the names alone.
        result.format = reader.old_entries ? 1 : reader.format;
        result.names = std::move(reader.names);
        if (result.format == run_set_record_format) result.files = std::move(reader.files);
    }
    return result;
}

RecordFileList read_record_file_list(const std::string& name) {
    RecordFileList result;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        // A missing file is no problem: `found` stays false. Any other failure sets `found` along
        // with the problem, so the caller can tell absent from unreadable.
        if (errno == ENOENT) return result;
        result.found = true;
        result.problem = std::strerror(errno);
        return result;
    }
    result.found = true;
    // lstat does not follow links, so a symbolic link ends here too, even one to a regular file.
    if (!S_ISREG(st.st_mode)) {
        result.problem = "not a regular file";
        return result;
    }
    if (st.st_size > largest_record) {
        result.problem = "larger than " + std::to_string(largest_record >> 20) + " MB";
        return result;
    }
    // The name may have come to mean something else since the lstat: O_NOFOLLOW refuses a link,
    // O_NONBLOCK keeps a FIFO without a writer from holding up the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = retry_interrupted([&] { return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) {
        result.problem = std::strerror(errno);
        return result;
    }
    // No more than the limit is read, whatever the file grows to meanwhile.
    std::int64_t left = largest_record + 1;
    // Replaces the whole result, `found` included, which the parse sets to true itself.
    result = parse_record_file_list([&](char* out, std::size_t n) -> std::ptrdiff_t {
        const std::size_t asked = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), left));
        // With the allowance used up the parser is told that the file ends here.
        if (asked == 0) return 0;
        const ssize_t got = retry_interrupted([&] { return ::read(fd, out, asked); });
        if (got > 0) left -= got;
        // An error's negative value goes through as it is and becomes the read error of the
        // result.
        return got;
    });
    ::close(fd);
    return result;
}

}  // namespace casegen
