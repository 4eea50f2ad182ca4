// The record's file list read back: what the writer writes, an intent's
// pending entries, and records that cannot be read, each with its reason.
// Nothing after the file list is read.
#include "runset/record_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runset/run_set_keeper.hpp"
#include "runset/run_set_record.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

std::string lines_of(const std::function<void(const JsonWriter::Sink&)>& write) {
    std::string text;
    write([&text](std::string_view piece) { text += piece; });
    return text;
}

RecordFileList read_text(const std::string& text) {
    ScratchDir dir;
    write_file(dir / "run-set.json", text);
    InDirectory here(dir.path());
    return read_record_file_list();
}

TEST(RecordReader, ReadsTheIntentsEntriesAndStopsAfterTheList) {
    const std::vector<ListedFile> files{{"r10a00.dat", false, FileState{5385, -1}},
                                        {"sample.qjob", true, FileState{0, 1797333325069489955}},
                                        {"r10a00.clt", true, std::nullopt}};
    const std::string intent = lines_of([&](const JsonWriter::Sink& out) { write_intent_record(out, files); });
    // What follows the list is never looked at.
    for (const std::string& text : {intent, intent.substr(0, intent.find("\"format\"")) + "garbage"}) {
        const RecordFileList read = read_text(text);
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.problem, "");
        ASSERT_EQ(read.files.size(), files.size());
        for (std::size_t k = 0; k < files.size(); ++k) {
            EXPECT_EQ(read.files[k].name, files[k].name);
            EXPECT_EQ(read.files[k].pending, files[k].pending);
            EXPECT_EQ(read.files[k].state, files[k].state);
        }
    }
    ScratchDir empty;
    InDirectory here(empty.path());
    EXPECT_FALSE(read_record_file_list().found);
}

TEST(RecordReader, ProblemsNameTheirReason) {
    struct Case {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "no JSON at byte 1"},
        {"[1]", "it is no JSON object"},
        {"{\"format\": 1, \"files\": []}", "its first member is not the file list"},
        {"{}", "it has no file list"},
        {"{\"files\": [", "no JSON at byte 12"},
        {"{\"files\": [{\"size\": 1, \"mtime_ns\": 2}]}", "a file list entry without a name"},
        {"{\"files\": [{\"name\": \"x.dat\"}]}", "a written file without its size and time"},
        {"{\"files\": [{\"name\": \"x.dat\", \"pending\": true, \"size\": 1}]}",
         "an entry with a size but no time, or a time but no size"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": -1, \"mtime_ns\": 2}]}",
         "a number as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": \"x.dat\", \"size\": 1.5, \"mtime_ns\": 2}]}",
         "a fraction as \"size\" of a file list entry"},
        {"{\"files\": [{\"name\": [\"x.dat\"]}]}", "an array as \"name\" of a file list entry"},
        {"{\"files\": [\"x.dat\"]}", "a string in the file list"},
    };
    for (const Case& c : cases) {
        const RecordFileList read = read_text(c.text);
        EXPECT_TRUE(read.found) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
        EXPECT_TRUE(read.files.empty()) << c.text;
    }
    ScratchDir dir;
    std::filesystem::create_directory(dir / "run-set.json");
    InDirectory here(dir.path());
    EXPECT_EQ(read_record_file_list().problem, "not a regular file");
}

TEST(RunSetFileNames, OnlyWhatAPlanCanGive) {
    for (const char* name : {"sample.qjob", "sample.slurm", "ku.dat", "nu.clt", "r00a00.dat", "r99r99.clt",
                             "r10r01.dat", "w20a00.clt", "w99a00.dat"})
        EXPECT_TRUE(is_run_set_file_name(name)) << name;
    for (const char* name : {"run-set.json", ".casegen-lock", "sample.qjob~", "r10r00.dat", "w10r01.dat",
                             "k.dat", "r1xa00.dat", "r10a00.log", "../r10a00.dat", "sub/r10a00.dat", "r10a00",
                             "R10A00.DAT", "r10a00.dat.clt", ""})
        EXPECT_FALSE(is_run_set_file_name(name)) << name;
}

}  // namespace
}  // namespace casegen::testing
