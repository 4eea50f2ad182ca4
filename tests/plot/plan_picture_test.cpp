// The picture of the run plan as a user gets it: casegen --plot run in a
// fresh directory, the file compared whole with a golden picture, checked
// for what it must show, and read by xmllint.
#include "plot/plan_picture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace casegen::testing {
namespace {

namespace fs = std::filesystem;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Whether xmllint reads the file as well-formed XML.
bool well_formed(const fs::path& file) {
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST(PlanPicture, XmllintIsThere) {
    ASSERT_EQ(std::system("xmllint --version >/dev/null 2>&1"), 0) << "scripts/setup-deps.sh installs libxml2-utils";
}

// The check writes the picture and nothing else; a run with -C writes the
// same picture beside the run set's directory, not into it.
TEST(PlanPicture, ExampleDeckWithTheBuiltInMatrix) {
    ScratchDir dir;
    write_file(dir / "study-a.deck", study_a_deck());
    const ProgramResult check =
        run_program_with_args(dir.path(), {"--check", "--plot=plan.svg", "study-a.deck"}, "/dev/null");
    EXPECT_EQ(check.exit_status, 0);
    EXPECT_EQ(check.standard_error, "");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"plan.svg", "study-a.deck"}));
    const std::string picture = read_file(dir / "plan.svg");
    EXPECT_EQ(picture, read_file(source_path("tests/plot/golden/study-a.svg")));
    EXPECT_TRUE(well_formed(dir / "plan.svg"));

    fs::create_directory(dir / "runs");
    const ProgramResult run =
        run_program_with_args(dir.path(), {"-C", "runs", "--plot", "again.svg", "study-a.deck"}, "/dev/null");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(read_file(dir / "again.svg"), picture);
    EXPECT_EQ(list_dir(dir / "runs").size(), 25u);
}

// One yaw far out (-999 typed for -9.99) and one left at 0 in a set at 4:
// both black and ringed, named in the list, and the colour key still tells
// 2 from 4.
TEST(PlanPicture, ValuesOutOfLineStandOut) {
    ScratchDir dir;
    write_file(dir / "m.csv",
               "heel,set,speed,yaw,dkeel,drudr\n"
               "10,1,0,2,5,2\n10,1,8,2,5,2\n10,1,9,-999,5,2\n10,1,10,2,5,2\n10,1,12,2,5,2\n"
               "10,2,0,4,5,4\n10,2,8,4,5,4\n10,2,9,4,5,4\n10,2,10,0,5,4\n10,2,12,4,5,4\n");
    const ProgramResult result = run_program_with_args(
        dir.path(), {"--check", "--matrix=m.csv", "--plot=out.svg"}, source_path("examples/study-a.deck"));
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::string picture = read_file(dir / "out.svg");
    EXPECT_TRUE(well_formed(dir / "out.svg"));

    EXPECT_NE(picture.find("this plan has 2 such values:"), std::string::npos);
    EXPECT_NE(picture.find(">run r10a00, condition r10090a00: yaw -999, where the run&apos;s other 4 "
                           "conditions have 2</text>"),
              std::string::npos);
    EXPECT_NE(picture.find(">run r10r01, condition r10100r01: yaw 0, where the run&apos;s other 4 "
                           "conditions have 4</text>"),
              std::string::npos);
    // The key's ring and one per value.
    EXPECT_EQ(count(picture, "<circle class=\"ring\""), 3u);
    // Both cells in the black class of the panel (the key's swatch is the first).
    const std::size_t panel = picture.find("class=\"head\"");
    ASSERT_NE(panel, std::string::npos);
    const std::size_t black = picture.find("<path class=\"out\" d=\"", panel);
    ASSERT_NE(black, std::string::npos);
    const std::string cells = picture.substr(black, picture.find("\"/>", black) - black);
    EXPECT_EQ(count(cells, "z"), 2u) << cells;
    // The yaw key keeps a shade of its own for 2 and for 4: the values out
    // of line take no part in it.
    const std::size_t yaw_key = picture.find(">yaw (degrees)</text>");
    ASSERT_NE(yaw_key, std::string::npos);
    EXPECT_EQ(picture.substr(yaw_key, picture.find("dkeel (degrees)") - yaw_key),
              ">yaw (degrees)</text>\n"
              "<path class=\"p2\" d=\"M1400 1050h160v110h-160z\"/>\n<text x=\"1620\" y=\"1150\">2</text>\n"
              "<path class=\"p4\" d=\"M1936 1050h160v110h-160z\"/>\n<text x=\"2156\" y=\"1150\">4</text>\n"
              "<text x=\"100\" y=\"1340\">");
}

// The deck's case title may hold any bytes; the picture stays XML.
TEST(PlanPicture, CaseTitleIsEscaped) {
    ScratchDir dir;
    std::string deck = study_a_deck();
    const std::size_t title = deck.find('\n') + 1;
    deck.replace(title, deck.find('\n', title) - title, "<b>&\"'\x01\xE9\xFF end");
    write_file(dir / "odd.deck", deck);
    const ProgramResult result = run_program_with_args(dir.path(), {"--check", "--plot=odd.svg", "odd.deck"}, "/dev/null");
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    const std::string picture = read_file(dir / "odd.svg");
    EXPECT_NE(picture.find(">&lt;b&gt;&amp;&quot;&apos;\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end</text>"),
              std::string::npos);
    EXPECT_TRUE(well_formed(dir / "odd.svg"));
}

TEST(PlanPicture, FileThatCannotBeWrittenFailsTheCheck) {
    ScratchDir dir;
    const ProgramResult result = run_program_with_args(dir.path(), {"--check", "--plot=no/such/dir/p.svg"},
                                                       source_path("examples/study-a.deck"));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "casegen: no/such/dir/p.svg: cannot create: No such file or directory, while writing the plan picture\n");
}

TEST(PlanPicture, CommandLine) {
    ScratchDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--plot"}, {"--plot="}, {"--plot=a.svg", "--plot=b.svg"},
          {"--print-matrix", "--plot=a.svg"}}) {
        const ProgramResult result = run_program_with_args(dir.path(), args, "/dev/null");
        EXPECT_EQ(result.exit_status, 2) << args.back();
    }
    EXPECT_TRUE(list_dir(dir.path()).empty());
}

}  // namespace
}  // namespace casegen::testing
