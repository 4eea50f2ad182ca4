#include "runset/record_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace casegen {

namespace {

using Json = nlohmann::json;

// Takes the top-level object's first member, which must be "files", an
// array of entries, and stops when that array ends.
class FileListReader : public nlohmann::json_sax<Json> {
public:
    std::vector<ListedFile> files;
    std::string problem;
    bool complete = false;

    bool null() override { return value("null"); }
    bool boolean(bool v) override {
        if (in_entry() && key_ == "pending") {
            entry_.pending = v;
            return true;
        }
        return value("true or false");
    }
    bool number_integer(number_integer_t v) override { return integer(static_cast<std::int64_t>(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        if (v > static_cast<number_unsigned_t>(INT64_MAX)) return fail("a number out of range");
        return integer(static_cast<std::int64_t>(v));
    }
    bool number_float(number_float_t, const string_t&) override { return value("a fraction"); }
    bool string(string_t& v) override {
        if (in_entry() && key_ == "name") {
            entry_.name = v;
            have_name_ = true;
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
        if (depth_ == 2 && in_files_) {
            ++depth_;
            entry_ = ListedFile();
            have_name_ = have_size_ = have_time_ = false;
            size_ = time_ = 0;
            return true;
        }
        return value("an object");
    }
    bool key(string_t& k) override {
        if (depth_ == 1 && !in_files_) {
            if (k != "files") return fail("its first member is not the file list");
            return true;
        }
        key_ = k;
        return true;
    }
    bool end_object() override {
        if (depth_ == 1) return fail("it has no file list");
        --depth_;
        if (!have_name_) return fail("a file list entry without a name");
        if (have_size_ != have_time_) return fail("an entry with a size but no time, or a time but no size");
        if (!entry_.pending && !have_size_) return fail("a written file without its size and time");
        if (have_size_) entry_.state = FileState{size_, time_};
        files.push_back(std::move(entry_));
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
        // The end of the file list: nothing after it is read.
        complete = true;
        return false;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return fail("no JSON at byte " + std::to_string(position));
    }

private:
    bool in_entry() const { return depth_ == 3; }

    bool integer(std::int64_t v) {
        if (in_entry() && key_ == "size" && v >= 0) {
            size_ = v;
            have_size_ = true;
            return true;
        }
        if (in_entry() && key_ == "mtime_ns") {
            time_ = v;
            have_time_ = true;
            return true;
        }
        return value("a number");
    }

    bool value(const char* what) {
        if (depth_ == 0) return fail("it is no JSON object");
        if (depth_ == 1 && !in_files_) return fail("its first member is not the file list");
        if (depth_ == 2) return fail(std::string(what) + " in the file list");
        return fail(std::string(what) + " as \"" + key_ + "\" of a file list entry");
    }

    bool fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }

    int depth_ = 0;
    bool in_files_ = false;
    std::string key_;
    ListedFile entry_;
    bool have_name_ = false, have_size_ = false, have_time_ = false;
    std::int64_t size_ = 0, time_ = 0;
};

}  // namespace

RecordFileList read_record_file_list(const std::string& name) {
    RecordFileList result;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT) return result;
        result.found = true;
        result.problem = std::strerror(errno);
        return result;
    }
    result.found = true;
    if (!S_ISREG(st.st_mode)) {
        result.problem = "not a regular file";
        return result;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.problem = std::strerror(errno);
        return result;
    }
    std::FILE* file = ::fdopen(fd, "r");
    if (file == nullptr) {
        result.problem = std::strerror(errno);
        ::close(fd);
        return result;
    }
    FileListReader reader;
    try {
        Json::sax_parse(file, &reader);
    } catch (const std::exception&) {
        if (reader.problem.empty()) reader.problem = "it cannot be parsed";
    }
    const bool read_error = std::ferror(file) != 0;
    std::fclose(file);
    if (read_error) {
        result.problem = "read error";
    } else if (!reader.complete) {
        result.problem = reader.problem.empty() ? "it ends before its file list does" : reader.problem;
    } else {
        result.files = std::move(reader.files);
    }
    return result;
}

}  // namespace casegen
