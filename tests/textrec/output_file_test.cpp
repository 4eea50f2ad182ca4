// Output files: opened by name without cutting, cut where the first write
// begins, appended to after a read to the end, and every I/O failure named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "textrec/failure.hpp"
#include "textrec/output_file.hpp"
#include "textrec/text_field.hpp"

namespace casegen {
namespace {

using testing::failure_of;
using testing::list_dir;
using testing::read_file;
using testing::write_file;

// The diagnostics quote this text after "while", so the expected messages below repeat it word for
// word.
constexpr const char* step = "writing the case input file of run r00a00";


// Each test runs inside a fresh directory, so the short file names it opens land there. `here`
// must follow `dir`: it needs the directory to exist, and it is destroyed first, moving the
// process out before the directory is removed.
class OutputFileTest : public ::testing::Test {
protected:
    // The fault count is set through a free function and outlives the test that set it. Clearing
    // it here keeps a fault that was never reached from striking a later test.
    void TearDown() override { io_faults::fail_at(0); }

    testing::ScratchDir dir;
    testing::InDirectory here{dir.path()};
};

TEST_F(OutputFileTest, MissingFileIsCreated) {
    OutputFile file("r00a00.dat", step);
    file.write("(a)", {"GENERAL"});
    // Each write makes one record and ends it with a newline; i10 sets each number right-aligned
    // in ten columns.
    file.write("(3i10)", {1, 2, 3});
    file.close();
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"r00a00.dat"});
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "GENERAL\n         1         2         3\n");
}

TEST_F(OutputFileTest, LongerExistingFileIsReplacedWhole) {
    // The old content is far longer than the new record, so anything left uncut would show behind
    // "new".
    write_file(dir / "r00a00.dat", std::string(100000, 'x') + "\nold tail\n");
    OutputFile file("r00a00.dat", step);
    file.write("(a)", {"new"});
    file.close();
    EXPECT_EQ(read_file(dir / "r00a00.dat"), "new\n");
}

TEST_F(OutputFileTest, OpeningDoesNotCut) {
    write_file(dir / "kept.dat", "as it was\n");
    // Opened and closed without a write: the cut belongs to the first write, so the old content
    // must survive.
    OutputFile file("kept.dat", step);
    file.close();
    EXPECT_EQ(read_file(dir / "kept.dat"), "as it was\n");
}

TEST_F(OutputFileTest, LeadingAndTrailingBlanksOfTheNameAreIgnored) {
    OutputFile padded("   r10r01.clt   ", step);
    padded.write("(a)", {"one"});
    padded.close();
    // A whole text field as the name: its padding is not part of the name.
    TextField name = std::string_view("r10r01.dat");
    OutputFile field(name.view(), step);
    field.write("(a)", {"two"});
    field.close();
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"r10r01.clt", "r10r01.dat"}));
    EXPECT_EQ(read_file(dir / "r10r01.clt"), "one\n");
    EXPECT_EQ(read_file(dir / "r10r01.dat"), "two\n");
}

TEST_F(OutputFileTest, ReadToEndThenWriteAppends) {
    write_file(dir / "sample.qjob", "#! /bin/csh\n#\n");
    OutputFile file("sample.qjob", "adding run r00a00 to the job list");
    // Reading to the end moves the place where writing begins, so the first write cuts nothing of
    // the old text. Without this call the job list would be replaced, as in the test of the longer
    // file above.
    file.read_to_end();
    // The blank that ends the first text is the one before the run name: an `a` without a width
    // writes the text at its full length.
    file.write("(2a)", {"velkor-and-quorin.exec ", "r00a00"});
    file.close();
    EXPECT_EQ(read_file(dir / "sample.qjob"), "#! /bin/csh\n#\nvelkor-and-quorin.exec r00a00\n");
}

TEST_F(OutputFileTest, AppendedTextContinuesALastLineWithoutNewline) {
    // No newline is supplied for the unfinished line, so "half" and "way" become one line.
    write_file(dir / "sample.qjob", "#! /bin/csh\nhalf");
    OutputFile file("sample.qjob", step);
    file.read_to_end();
    file.write("(a)", {"way"});
    file.close();
    EXPECT_EQ(read_file(dir / "sample.qjob"), "#! /bin/csh\nhalfway\n");
}

TEST_F(OutputFileTest, ReadToEndOfALargeFile) {
    std::string before;
    // The lines add up to 138890 bytes, so the test covers much more than a few short lines.
    for (int i = 0; i < 5000; ++i) before += "line " + std::to_string(i) + " of what was there\n";
    write_file(dir / "big.qjob", before);
    OutputFile file("big.qjob", step);
    file.read_to_end();
    file.write("(a)", {"appended"});
    file.close();
    EXPECT_EQ(read_file(dir / "big.qjob"), before + "appended\n");
}

TEST_F(OutputFileTest, ManyRecordsArriveInOrder) {
    // The 20000 records of 15 bytes make 300000 bytes, fewer than the 500000 here, so a missing
    // cut would leave 200000 x's at the end.
    write_file(dir / "many.dat", std::string(500000, 'x'));
    std::string expected;
    OutputFile file("many.dat", step);
    for (std::int32_t k = 0; k < 20000; ++k) {
        file.write("(i10,a)", {k, " end"});
        char line[32];
        // The expected line is built by snprintf, independently of the format code under test:
        // %10d matches i10.
        std::snprintf(line, sizeof line, "%10d end\n", static_cast<int>(k));
        expected += line;
    }
    file.close();
    EXPECT_EQ(read_file(dir / "many.dat"), expected);
}

TEST_F(OutputFileTest, DeviceBehindASymbolicLinkIsWrittenWithoutCutting) {
    std::filesystem::create_symlink("/dev/null", dir / "r00a00.dat");
    OutputFile file("r00a00.dat", step);
    // The device gives end of file at once, and the write after it must work although there is
    // nothing to cut.
    file.read_to_end();
    file.write("(a)", {"discarded"});
    file.close();
    // The link must still be a link: putting a new regular file in its place would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "r00a00.dat"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(OutputFileTest, DirectoryCannotBeOpened) {
    std::filesystem::create_directory(dir / "r00a00.dat");
    // The constructor already fails, so no write is needed to bring out the diagnostic.
    EXPECT_EQ(failure_of([] { OutputFile file("r00a00.dat", step); }),
              "r00a00.dat: cannot open: Is a directory, while writing the case input file of run "
              "r00a00");
}

TEST_F(OutputFileTest, MissingDirectoryCannotBeOpened) {
    EXPECT_EQ(failure_of([] { OutputFile file("no/such.dat", "starting the job list"); }),
              "no/such.dat: cannot open: No such file or directory, while starting the job list");
}

// `k` is the number, counted from 1, of the file operation to fail, and `operation` is the word
// its diagnostic has after "cannot".
struct FaultRow {
    std::int64_t k;
    const char* operation;
};

class InjectedFault : public OutputFileTest, public ::testing::WithParamInterface<FaultRow> {};

// Open, the cut at the first write, the write itself and the close are the
// four operations of an existing file written from its start.
TEST_P(InjectedFault, IsReportedWithTheOperation) {
    write_file(dir / "r00a00.clt", "old\n");
    // With k = 2 the open succeeds and the first write fails at its cut, giving "r00a00.clt:
    // cannot cut: Input/output error". With k = 4 the record is written and only close() fails, so
    // close() has to report errors too.
    io_faults::fail_at(GetParam().k);
    EXPECT_EQ(failure_of([] {
                  OutputFile file("r00a00.clt", "writing the collection control file of run r00a00");
                  file.write("(a)", {"r00a00"});
                  file.close();
              }),
              std::string("r00a00.clt: cannot ") + GetParam().operation +
                  ": Input/output error, while writing the collection control file of run r00a00");
}

// The operation also names the case, as in
// EachOperation/InjectedFault.IsReportedWithTheOperation/cut, so the words must be distinct and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachOperation, InjectedFault,
                         ::testing::Values(FaultRow{1, "open"}, FaultRow{2, "cut"},
                                           FaultRow{3, "write"}, FaultRow{4, "close"}),
                         [](const auto& p) { return std::string(p.param.operation); });

TEST_F(OutputFileTest, InjectedReadFault) {
    write_file(dir / "sample.qjob", "#! /bin/csh\n#\n");
    // Operation 1 is the open, so the second is the first read.
    io_faults::fail_at(2);
    EXPECT_EQ(failure_of([] {
                  OutputFile file("sample.qjob", "adding run r00a00 to the job list");
                  file.read_to_end();
              }),
              "sample.qjob: cannot read: Input/output error, while adding run r00a00 to the job list");
}

TEST_F(OutputFileTest, FaultBeyondTheLastOperationChangesNothing) {
    // Even an existing file written from its start takes only four operations, so the fifth never
    // comes and the fault stays set until TearDown clears it.
    io_faults::fail_at(5);
    OutputFile file("r00a00.clt", step);
    file.write("(a)", {"r00a00"});
    file.close();
    EXPECT_EQ(read_file(dir / "r00a00.clt"), "r00a00\n");
}

}  // namespace
}  // namespace casegen
