// The record's file list read back: what the writer writes, a record of the
// first format, and records that cannot be read, each with its reason.
// Nothing after the list and the format is read; the reader's memory follows
// the list, not the record's blanks.
#include "runset/record_reader.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <string>

#include "runset/run_set_keeper.hpp"
#include "runset/run_set_record.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

// The tests feed run set records to the reader and check the files, names, format and problem it
// reports. read_text() stores a text as run-set.json in a scratch directory and enters that
// directory first, because read_record_file_list() takes no path. record_text() takes its text
// from the real writer, so the round trip fails if writer and reader drift apart. The test with
// the long run of blanks uses no file and hands parse_record_file_list() a callback that makes up
// the bytes. The last test is separate and checks which names count as run set files.
RecordFileList read_text(const std::string& text) {
    // Declared before the InDirectory object, so it is destroyed after it: the directory outlasts
    // the time spent inside it.
    ScratchDir dir;
    write_file(dir / "run-set.json", text);
    InDirectory here(dir.path());
    return read_record_file_list();
}

std::string record_text(const std::vector<ListedFile>& files) {
    // The facts keep only a pointer to this plan, so it has to live until the record is written.
    const RunPlan plan;
    RunSetFacts facts;
    facts.plan = &plan;
    std::string text;
    write_run_set_record([&text](std::string_view piece) { text += piece; }, files, facts);
    return text;
}

TEST(RecordReader, ReadsTheListAndTheFormatAndStopsThere) {
    // Each entry is a name, a size and a digest. The first digest starts with a zero digit, which
    // must be written out to keep the 16 digits the reader demands; the second pairs an empty file
    // with a digest of all ones.
    const std::vector<ListedFile> files{{"r10a00.dat", {5385, 0x0123456789abcdefULL}},
                                        {"sample.qjob", {0, 0xffffffffffffffffULL}}};
    const std::string text = record_text(files);
    // What follows the format is never looked at.
    for (const std::string& record : {text, text.substr(0, text.find("\"casegen\"")) + "garbage"}) {
        // The second record breaks off at the "casegen" key and goes on with garbage, so it is no
        // valid JSON as a whole and passes only if reading ends at the format.
        const RecordFileList read = read_text(record);
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.problem, "");
        EXPECT_EQ(read.format, 2);
        ASSERT_EQ(read.files.size(), files.size());
        for (std::size_t k = 0; k < files.size(); ++k) {
            EXPECT_EQ(read.files[k].name, files[k].name);
            EXPECT_EQ(read.files[k].content, files[k].content);
        }
    }
    ScratchDir empty;
    InDirectory here(empty.path());
    // A directory without a record is told apart by found alone; a record that exists but cannot
    // be read has found true and a problem.
    EXPECT_FALSE(read_record_file_list().found);
}

// The first format listed sizes and times, and an intent's pending entries:
// its names are known, its files never retired.
TEST(RecordReader, ARecordOfTheFirstFormatGivesItsNamesAlone) {
    // The second text has neither size nor time, so the names must be taken without asking for the
    // fields that format 2 requires.
    for (const char* text : {"{\"files\": [{\"name\": \"r10a00.dat\", \"size\": 1, \"mtime_ns\": 2}], \"format\": 1}",
                             "{\"files\": [{\"name\": \"r10a00.dat\", \"pending\": true}], \"format\": 1}"}) {
        const RecordFileList read = read_text(text);
        EXPECT_EQ(read.problem, "") << text;
        EXPECT_EQ(read.format, 1) << text;
        EXPECT_TRUE(read.files.empty()) << text;
        EXPECT_EQ(read.names, std::vector<std::string>{"r10a00.dat"}) << text;
    }
}

TEST(RecordReader, ProblemsNameTheirReason) {
    // A well-formed digest for the entries whose fault lies elsewhere, so that it cannot be the
    // reason reported.
    const std::string digest = "\"xxh3\": \"0123456789abcdef\"";
    struct Case {
        std::string text;
        // The byte in a "no JSON" reason is an offset from 0. The list cut off after its bracket
        // is 11 bytes long, so byte 11 is the end of the text. Of the large sizes,
        // 18446744073709551615 still fits 64 unsigned bits but passes the signed limit of
        // 9223372036854775807, while 99999999999999999999 fits neither and is reported as no whole
        // number.
        const char* problem;
    } cases[] = {
        {"", "no JSON at byte 0"},
        {"[1]", "it is no JSON object"},
        {"{\"format\": 2, \"files\": []}", "its first member is not the file list"},
        {"{}", "it has no file list"},
        {"{\"files\": []}", "it has no format"},
        {"{\"files\": [], \"casegen\": \"1.0\"}", "the file list is not followed by the format"},
        {"{\"files\": [], \"format\": 3}", "a format this casegen does not know"},
        {"{\"files\": [], \"format\": 2.0}", "not a whole number as its format"},
        {"{\"files\": [", "no JSON at byte 11"},
        {"{\"files\": [{\"size\": 1, " + digest + "}], \"format\": 2}", "a file list entry without a name"},
        {"{\"files\": [{\"name\": \"x.dat\"}], \"format\": 2}", "a file without its size and digest"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 1}], \"format\": 2}", "a file without its size and digest"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 1, \"xxh3\": \"0123\"}], \"format\": 2}",
         "a digest that is not 16 hexadecimal digits"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": -1, " + digest + "}], \"format\": 2}",
         "not a whole number of 0 or more as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 1.5, " + digest + "}], \"format\": 2}",
         "not a whole number as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 99999999999999999999, " + digest + "}], \"format\": 2}",
         "not a whole number as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 18446744073709551615, " + digest + "}], \"format\": 2}",
         "not a whole number of 64 bits as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": [\"x.dat\"]}], \"format\": 2}", "an array as \"name\" of a file list entry"},
        {"{\"files\": [\"x.dat\"], \"format\": 2}", "a string in the file list"},
    };
    for (const Case& c : cases) {
        const RecordFileList read = read_text(c.text);
        EXPECT_TRUE(read.found) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
        EXPECT_TRUE(read.files.empty()) << c.text;
    }
    ScratchDir dir;
    // A directory takes the record's name, so the name exists but cannot be read as a file.
    std::filesystem::create_directory(dir / "run-set.json");
    InDirectory here(dir.path());
    EXPECT_EQ(read_record_file_list().problem, "not a regular file");
}

// 100 MB of blanks, in one run and between every token, read without
// holding them: the reader stays within a few megabytes.
TEST(RecordReader, BlanksAreReadPastNotHeld) {
    const std::size_t blanks = std::size_t{100} << 20;
    std::size_t given = 0;
    const std::string head = "{\"files\": [{\"name\": \"r10a00.dat\", \"size\": 1, \"xxh3\": \"0123456789abcdef\"}],";
    const std::string tail = "\"format\": 2}";
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    // given counts the bytes handed out so far and picks the stretch: head, blanks or tail. A call
    // never crosses from one stretch into the next, so the reader also has to cope with getting
    // fewer bytes than it asked for.
    const RecordFileList read = parse_record_file_list([&](char* out, std::size_t n) -> std::ptrdiff_t {
        if (given < head.size()) {
            const std::size_t k = std::min(n, head.size() - given);
            std::memcpy(out, head.data() + given, k);
            given += k;
            return static_cast<std::ptrdiff_t>(k);
        }
        if (given < head.size() + blanks) {
            const std::size_t k = std::min(n, head.size() + blanks - given);
            // One call is filled with a single character, a blank or a newline by the parity of
            // the offset; JSON allows both between tokens.
            std::memset(out, given % 2 == 0 ? ' ' : '\n', k);
            given += k;
            return static_cast<std::ptrdiff_t>(k);
        }
        const std::size_t at = given - head.size() - blanks;
        // Once the tail is used up this comes to 0, and a return of 0 tells the reader that the
        // input has ended.
        const std::size_t k = std::min(n, tail.size() - at);
        std::memcpy(out, tail.data() + at, k);
        given += k;
        return static_cast<std::ptrdiff_t>(k);
    });
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.files.size(), 1u);
    // ru_maxrss is the highest memory use of the process so far, in kilobytes on Linux, so the
    // difference is growth past the earlier peak. The bound is 16 MB, far below the 100 MB of
    // blanks that holding them would take.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes more at the peak";
}

TEST(RecordReader, ARecordOverTheLimitIsNotRead) {
    ScratchDir dir;
    {
        std::FILE* f = std::fopen((dir / "run-set.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Stretching the empty file sets its size to one byte over the limit without writing 256
        // MB.
        ASSERT_EQ(::ftruncate(::fileno(f), largest_record + 1), 0);
        std::fclose(f);
    }
    InDirectory here(dir.path());
    EXPECT_EQ(read_record_file_list().problem, "larger than 256 MB");
}

TEST(RunSetFileNames, OnlyWhatAPlanCanGive) {
    for (const char* name : {"sample.qjob", "sample.slurm", "ku.dat", "nu.clt", "r00a00.dat", "r99r99.clt",
                             "r10r01.dat", "w20a00.clt", "w99a00.dat"})
        EXPECT_TRUE(is_run_set_file_name(name)) << name;
    // Near misses of the accepted names: r10r01.dat passes but r10r00.dat does not, and w20a00.clt
    // passes but w10r01.dat does not. The whole name has to match, so a directory in front, a
    // second ending, a trailing tilde or capitals rule it out.
    for (const char* name : {"run-set.json", ".casegen-lock", "sample.qjob~", "r10r00.dat", "w10r01.dat",
                             "k.dat", "r1xa00.dat", "r10a00.log", "../r10a00.dat", "sub/r10a00.dat", "r10a00",
                             "R10A00.DAT", "r10a00.dat.clt", ""})
        EXPECT_FALSE(is_run_set_file_name(name)) << name;
}

}  // namespace
}  // namespace casegen::testing
