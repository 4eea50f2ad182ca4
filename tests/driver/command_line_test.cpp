// The command line parsed in-process: each row is an argument vector and
// either the options it gives, written as one line, or the usage error it
// gives. What the program then does with the options is the end-to-end
// tests' concern.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.hpp"

namespace casegen::testing {
namespace {

// Feeds argument vectors to the command line parser and compares each result as text. A row made
// by good or bad holds the arguments and the expected outcome; parse runs the parser on them, and
// summary turns the options into one line, with action_name and component_list supplying the
// words. Five tables of rows share the single Parse test, so a new case is normally just a new
// row. Two further tests compare the usage line and hold the help text against the parser, the
// latter by building a valid command line for the options it finds there.
std::string_view action_name(Action action) {
    switch (action) {
    case Action::write_run_set: return "write";
    case Action::check: return "check";
    case Action::help: return "help";
    case Action::version: return "version";
    case Action::print_matrix: return "print-matrix";
    }
    // Reached only when the value matches no case above. No row expects "?", so such a value shows
    // up as a failed comparison. With no default label, compilers can also warn about an
    // enumerator that has no case.
    return "?";
}

// The component list as --components spells it.
std::string component_list(const LConst& c) {
    // The table's order is the order of the result, whatever order the user typed:
    // "--components=keel,hull" comes out as "hull,keel". It is also the order in which the
    // parser's error messages list the names, so the expected texts can use one spelling
    // throughout.
    const struct {
        bool present;
        const char* name;
    } all[] = {{c.lhull, "hull"}, {c.lkeel, "keel"}, {c.lbulb, "bulb"}, {c.lwing, "wing"},
               {c.lfrud, "frud"}, {c.lrudr, "rudr"}, {c.lsurf, "surf"}};
    std::string list;
    for (const auto& k : all) {
        if (!k.present) continue;
        // The comma goes in before every name but the first, so hull and bulb alone give
        // "hull,bulb" and no component at all gives an empty string.
        if (!list.empty()) list += ",";
        list += k.name;
    }
    return list;
}

// The action, then only what differs from the defaults (standard input,
// the current directory, the built-in matrix, the fixed components, no
// cluster script).
std::string summary(const Options& o) {
    // The parts are appended in a fixed order: action, deck, directory, matrix, sweep, components,
    // slurm. Rows can therefore give the same options in different orders and expect the same
    // line: {"a.deck", "-C", "out"} and {"-C", "out", "a.deck"} both give "write deck=a.deck
    // dir=out".
    std::string line(action_name(o.action));
    // An empty deck name stands for standard input and is left out, so "-" and no operand at all
    // both give plain "write".
    if (!o.deck.empty()) line += " deck=" + o.deck;
    if (!o.directory.empty()) line += " dir=" + o.directory;
    if (!o.matrix_file.empty()) line += " matrix=" + o.matrix_file;
    // The description brings its own leading word: "--speed=8" adds "sweep --speed=8" to the line,
    // with the lists in the sweep's order and not in the order typed.
    if (o.sweep.given()) line += " " + sweep_description(o.sweep);
    const std::string components = component_list(o.components);
    // Both sides are compared as text, so a list that names exactly the fixed components looks the
    // same here as no --components option.
    if (components != component_list(fixed_component_flags)) line += " components=" + components;
    if (o.slurm) line += " slurm";
    // The brackets mark where each text starts and ends, since a text may hold blanks:
    // "--time=1:00:00" and "-p long" give "[--time=1:00:00] [-p long]". The loop keeps the order
    // in which the options hold them, which is what the order row checks.
    for (const std::string& option : o.slurm_options) line += " [" + option + "]";
    return line;
}

CommandLine parse(const std::vector<std::string>& args) {
    // The views point into the strings of args and copy nothing, so args has to outlive the parser
    // call; as the caller's vector, it does.
    std::vector<std::string_view> views(args.begin(), args.end());
    return parse_command_line(views);
}

// The good and bad helpers fill this aggregate by position, so reordering or inserting a member
// means changing both. The arguments start after the program name: an empty vector is a command
// line with nothing on it.
struct ParseCase {
    const char* label;
    std::vector<std::string> args;
    std::string options;  // the summary of a good command line
    std::string error;    // else what is wrong with it

    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
    // failure shows the row's label and not a dump of the struct's bytes.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, OptionsOrUsageError) {
    const ParseCase& c = GetParam();
    CommandLine line = parse(c.args);
    // Checked for good rows too, where the expected error is empty; a good row that is refused
    // therefore shows the parser's message. The check does not end the test, so the summary
    // comparison still runs after it.
    EXPECT_EQ(line.error, c.error);
    // An expected error means the options are not compared: what the parser leaves in them after
    // an error is no part of these tests.
    if (c.error.empty()) {
        EXPECT_EQ(summary(line.options), c.options);
    }
}

// The empty error is what makes the test compare the options, so bad must never be given an empty
// error text.
ParseCase good(const char* label, std::vector<std::string> args, std::string options) {
    return {label, std::move(args), std::move(options), ""};
}

ParseCase bad(const char* label, std::vector<std::string> args, std::string error) {
    return {label, std::move(args), "", std::move(error)};
}

// Labels become part of the test names, so they must be letters, digits or underscores and unique
// within one table; the table's prefix keeps equal labels in different tables apart. The rows also
// fix that "-" counts as a deck even though it leaves the deck name empty: {"-", "b.deck"} is
// refused as two decks. After "--" an argument such as "-C" is an operand, while "-" still means
// standard input.
INSTANTIATE_TEST_SUITE_P(
    Operands, Parse,
    ::testing::Values(good("Nothing", {}, "write"),  //
                      good("Deck", {"a.deck"}, "write deck=a.deck"),
                      good("DashIsStandardInput", {"-"}, "write"),
                      good("DeckAfterOptions", {"-C", "out", "a.deck"}, "write deck=a.deck dir=out"),
                      good("DeckBeforeOptions", {"a.deck", "-C", "out"}, "write deck=a.deck dir=out"),
                      good("DoubleDashMakesAnOptionADeck", {"--", "-C"}, "write deck=-C"),
                      good("SecondDoubleDashIsADeck", {"--", "--"}, "write deck=--"),
                      good("DashAfterDoubleDash", {"--", "-"}, "write"),
                      bad("TwoDecks", {"a.deck", "b.deck"}, "one deck only, but \"b.deck\" follows \"a.deck\""),
                      bad("DeckAfterDash", {"-", "b.deck"}, "one deck only, but \"b.deck\" follows \"-\""),
                      bad("DashAfterDeck", {"a.deck", "-"}, "one deck only, but \"-\" follows \"a.deck\""),
                      bad("SecondDeckAfterDoubleDash", {"a.deck", "--", "-C"},
                          "one deck only, but \"-C\" follows \"a.deck\"")),
    [](const auto& p) { return std::string(p.param.label); });

// A value is taken whole, whatever it looks like: "-Ch" is directory "h" and not a help request,
// and "--directory=a=b" splits at the first equals sign only. A missing value and an empty one
// have different messages. The short and long spellings count as one option, and the message names
// the later spelling: {"-C", "a", "--directory=b"} complains about --directory.
INSTANTIATE_TEST_SUITE_P(
    ValueOptions, Parse,
    ::testing::Values(
        good("DirectorySeparate", {"-C", "out"}, "write dir=out"),
        good("DirectoryAttached", {"-Cout"}, "write dir=out"),
        good("DirectoryLongSeparate", {"--directory", "out"}, "write dir=out"),
        good("DirectoryLongEquals", {"--directory=out"}, "write dir=out"),
        good("DirectoryValueMayStartWithDash", {"-C", "-x"}, "write dir=-x"),
        good("DirectoryValueMayHoldEquals", {"--directory=a=b"}, "write dir=a=b"),
        good("AttachedLetterIsTheValue", {"-Ch"}, "write dir=h"),
        good("MatrixSeparate", {"-m", "m.csv"}, "write matrix=m.csv"),
        good("MatrixAttached", {"-mm.csv"}, "write matrix=m.csv"),
        good("MatrixLong", {"--matrix", "m.csv"}, "write matrix=m.csv"),
        good("MatrixLongEquals", {"--matrix=m.csv", "a.deck"}, "write deck=a.deck matrix=m.csv"),
        good("Components", {"--components=keel,hull"}, "write components=hull,keel"),
        good("ComponentsSeparateWithBlanks", {"--components", " frud , surf"}, "write components=frud,surf"),
        good("AllComponents", {"--components=hull,keel,bulb,wing,frud,rudr,surf"},
             "write components=hull,keel,bulb,wing,frud,rudr,surf"),
        bad("DirectoryWithoutValue", {"-C"}, "option -C needs a directory"),
        bad("DirectoryLongWithoutValue", {"a.deck", "--directory"}, "option --directory needs a directory"),
        bad("DirectoryEmptySeparate", {"-C", ""}, "option -C needs a directory, not an empty text"),
        bad("DirectoryEmptyEquals", {"--directory="}, "option --directory needs a directory, not an empty text"),
        bad("DirectoryTwice", {"-C", "a", "--directory=b"}, "option --directory given twice"),
        bad("DirectoryTwiceShort", {"--directory=a", "-Cb"}, "option -C given twice"),
        bad("MatrixWithoutValue", {"-m"}, "option -m needs a file"),
        bad("MatrixEmpty", {"--matrix="}, "option --matrix needs a file, not an empty text"),
        bad("MatrixTwice", {"-m", "a", "-m", "b"}, "option -m given twice"),
        bad("ComponentsWithoutValue", {"--components"}, "option --components needs a component list"),
        bad("ComponentsEmpty", {"--components="}, "option --components needs a component list, not an empty text"),
        bad("ComponentsTwice", {"--components=hull", "--components=keel"}, "option --components given twice"),
        bad("UnknownComponent", {"--components=hull,mast"},
            "option --components: unknown component \"mast\"; name them out of hull,keel,bulb,wing,frud,rudr,surf"),
        bad("EmptyComponentName", {"--components=hull,,keel"},
            "option --components: empty component name in \"hull,,keel\"; name them out of "
            "hull,keel,bulb,wing,frud,rudr,surf"),
        bad("ComponentNamedTwice", {"--components=hull,keel,hull"},
            "option --components: component \"hull\" named twice")),
    [](const auto& p) { return std::string(p.param.label); });

// Repeating --check is harmless, unlike repeating an option such as -C, and --slurm-option may be
// repeated because its texts are collected. Whether options go together does not depend on their
// order: --slurm-option may come before --slurm, and --print-matrix refuses a deck or "-" on
// either side of it. In messages a control character is shown as a hex escape, so a newline
// between a and b appears as \x0a followed by b.
INSTANTIATE_TEST_SUITE_P(
    Flags, Parse,
    ::testing::Values(
        good("Check", {"--check", "a.deck"}, "check deck=a.deck"),
        good("CheckTakesTheOtherOptions", {"-C", "out", "--check", "-m", "m.csv", "--components=hull"},
                 "check dir=out matrix=m.csv components=hull"),
        good("CheckTwiceIsCheck", {"--check", "--check"}, "check"),
        good("PrintMatrix", {"--print-matrix"}, "print-matrix"),
        good("Slurm", {"--slurm"}, "write slurm"),
        good("SlurmOptionsKeepTheirOrder", {"--slurm", "--slurm-option=--time=1:00:00", "--slurm-option", "-p long"},
             "write slurm [--time=1:00:00] [-p long]"),
        good("SlurmOptionBeforeSlurm", {"--slurm-option=-n 4", "--slurm"}, "write slurm [-n 4]"),
        good("SlurmOptionValueStartingWithDashes", {"--slurm", "--slurm-option", "--mem=2G"},
             "write slurm [--mem=2G]"),
        bad("FlagWithValue", {"--check=yes"}, "option --check takes no value"),
        bad("FlagWithEmptyValue", {"--slurm="}, "option --slurm takes no value"),
        bad("PrintMatrixWithValue", {"--print-matrix=x"}, "option --print-matrix takes no value"),
        bad("SlurmOptionWithoutSlurm", {"--slurm-option=-n 4"}, "--slurm-option needs --slurm"),
        bad("SlurmOptionWithoutValue", {"--slurm", "--slurm-option"}, "option --slurm-option needs a text"),
        bad("SlurmOptionEmpty", {"--slurm", "--slurm-option="},
            "option --slurm-option needs a text, not an empty text"),
        bad("SlurmOptionWithNewline", {"--slurm", "--slurm-option=a\nb"},
            "option --slurm-option needs a text of one line without control characters, not \"a\\x0ab\""),
        bad("SlurmOptionWithDelete", {"--slurm", "--slurm-option=a\x7f"},
            "option --slurm-option needs a text of one line without control characters, not \"a\\x7f\""),
        // --print-matrix stands alone.
        bad("PrintMatrixWithDeck", {"--print-matrix", "a.deck"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithStandardInput", {"-", "--print-matrix"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithCheck", {"--check", "--print-matrix"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithMatrix", {"--print-matrix", "-m", "m.csv"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithDirectory", {"--print-matrix", "-Cout"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithComponents", {"--print-matrix", "--components=hull,keel,bulb,wing,rudr,surf"},
            "--print-matrix takes no deck and no other option but the sweep's"),
        bad("PrintMatrixWithSlurm", {"--slurm", "--print-matrix"},
            "--print-matrix takes no deck and no other option but the sweep's")),
    [](const auto& p) { return std::string(p.param.label); });

// The lists themselves and the matrix they make are the sweep's tests; here
// the options as the command line takes them.
INSTANTIATE_TEST_SUITE_P(
    SweepOptions, Parse,
    ::testing::Values(
        good("Speeds", {"--speed=0:12:2"}, "write sweep --speed=0:12:2"),
        good("EveryList",
             {"--upright-speed", "6", "--drudr=0", "--dkeel=5", "--yaw", "-4:4:4", "--speed=8", "--heel=10"},
             "write sweep --heel=10 --speed=8 --yaw=-4:4:4 --dkeel=5 --drudr=0 --upright-speed=6"),
        good("UprightSpeedsAlone", {"--upright-speed=6,7.5"}, "write sweep --upright-speed=6,7.5"),
        good("WithTheOtherOptions", {"--check", "--speed=8", "-Cout", "--components=hull,keel", "a.deck"},
             "check deck=a.deck dir=out sweep --speed=8 components=hull,keel"),
        good("PrintMatrix", {"--print-matrix", "--heel=0,10", "--speed=8"}, "print-matrix sweep --heel=0,10 --speed=8"),
        bad("WithMatrixFile", {"--speed=8", "-m", "m.csv"},
            "--speed builds the case matrix that -m reads from a file: give one or the other"),
        bad("WithMatrixFileFirst", {"--matrix=m.csv", "--heel=0", "--speed=8"},
            "--heel builds the case matrix that -m reads from a file: give one or the other"),
        bad("HeelWithoutSpeed", {"--heel=0,10", "--upright-speed=6"},
            "--heel needs --speed: the speeds are every set's conditions"),
        bad("ListTwice", {"--speed=8", "--speed=9"}, "option --speed given twice"),
        bad("ListEmpty", {"--yaw="}, "option --yaw needs a list of values, not an empty text"),
        bad("ListMissing", {"--speed=8", "--drudr"}, "option --drudr needs a list of values"),
        bad("BadList", {"--dkeel=0:5", "--speed=8"}, "option --dkeel: \"0:5\" is not a range FIRST:LAST:STEP"),
        bad("ALimit", {"--speed=0:12:0.1"}, "--speed gives 121 conditions per set; a set holds at most 100"),
        bad("PrintMatrixWithSweepAndDeck", {"--print-matrix", "--speed=8", "a.deck"},
            "--print-matrix takes no deck and no other option but the sweep's")),
    [](const auto& p) { return std::string(p.param.label); });

// Arguments are handled left to right, and help or version ends the parsing there. What came
// before is kept, hence "help deck=a.deck", but an earlier error wins, as with "--bogus" before
// "--help". Ending early also skips the checks on combinations: --print-matrix with a deck is
// accepted once -h follows. In "-hm" the h acts before m can ask for its file, while "-check" is
// read as short letters and fails at c.
INSTANTIATE_TEST_SUITE_P(
    HelpVersionAndUnknown, Parse,
    ::testing::Values(good("ShortHelp", {"-h"}, "help"),  //
                      good("LongHelp", {"--help"}, "help"),  //
                      good("Version", {"--version"}, "version"),
                      // Help and version answer at once: what follows is not looked at.
                      good("HelpBeforeAnUnknownOption", {"-h", "--bogus"}, "help"),
                      good("HelpBeforeTwoDecks", {"a.deck", "--help", "b.deck", "c.deck"}, "help deck=a.deck"),
                      good("VersionBeforeAMissingValue", {"--version", "-C"}, "version"),
                      good("HelpAfterPrintMatrixAndADeck", {"--print-matrix", "a.deck", "-h"}, "help deck=a.deck"),
                      good("HelpEndsAShortGroup", {"-hm"}, "help"),
                      bad("UnknownBeforeHelp", {"--bogus", "--help"}, "unknown option \"--bogus\""),
                      bad("HelpWithValue", {"--help=all"}, "option --help takes no value"),
                      bad("VersionWithValue", {"--version="}, "option --version takes no value"),
                      bad("UnknownLong", {"--dry-run"}, "unknown option \"--dry-run\""),
                      bad("UnknownLongWithValue", {"--output=x"}, "unknown option \"--output=x\""),
                      bad("LongNameNeedsTwoDashes", {"-check"}, "unknown option \"-c\""),
                      bad("OptionNamesAreWhole", {"--dir=out"}, "unknown option \"--dir=out\""),
                      bad("UnknownShort", {"-o", "out"}, "unknown option \"-o\""),
                      bad("ShortVersionIsUnknown", {"-V"}, "unknown option \"-V\""),
                      bad("ControlCharacterShownEscaped", {"--\x01"}, "unknown option \"--\\x01\"")),
    [](const auto& p) { return std::string(p.param.label); });

TEST(UsageLine, ErrorThenUsageOnOneLine) {
    EXPECT_EQ(usage_line("unknown option \"-o\""),
              "casegen: unknown option \"-o\"; usage: casegen [OPTION]... [DECK] (casegen --help lists the options)");
}

// Every option the parser takes is in the help text, and the help text
// names no option the parser does not take.
TEST(HelpText, ListsExactlyTheOptionsTheParserTakes) {
    const std::string help = help_text();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the help text begins with the usage line.
    EXPECT_EQ(help.rfind("usage: casegen [OPTION]... [DECK]\n", 0), 0u);
    // The blank after "--slurm", "--local" and "--sge" matters: without it, "--slurm-option" alone
    // would satisfy the search for "--slurm".
    for (const char* option : {"-C, --directory=DIR", "--check", "-m, --matrix=FILE", "--print-matrix",
                               "--components=LIST", "--slurm ", "--slurm-option=TEXT", "--local ", "--sge ",
                               "--sge-option=TEXT", "--solver=COMMAND", "--task-setup=LINE", "-h, --help", "--version",
                               "--heel=LIST", "--speed=LIST", "--yaw=LIST", "--dkeel=LIST", "--drudr=LIST",
                               "--upright-speed=LIST"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The other direction: every double dash in the help text is taken as the start of an option
    // name, in running prose too, and the parser must accept that option. The search resumes two
    // characters on, past the dashes just found.
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        // The name ends at the first character that is neither a lower-case letter nor a hyphen,
        // so "--directory=DIR" yields "--directory", with end at the equals sign.
        std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string option = help.substr(at, end - at);
        std::vector<std::string> args = {option};
        // An equals sign in the help text marks an option that takes a value, which is passed as a
        // separate argument. The lines below replace "x" through args.back() where the option
        // needs a particular kind of value, such as a known component name.
        if (help[end] == '=') args.push_back("x");
        if (option == "--components") args.back() = "hull";
        if (option == "--max-running") args.back() = "2";
        // These options are refused without their companion, so it is put in front:
        // "--slurm-option" becomes {"--slurm", "--slurm-option", "x"}. Inserting at the front
        // leaves the value last. The hyphen that ends the prefix keeps "--slurm" itself from being
        // given twice.
        if (option.starts_with("--slurm-") || option == "--max-running") args.insert(args.begin(), "--slurm");
        if (option.starts_with("--sge-")) args.insert(args.begin(), "--sge");
        if (option == "--task-setup") args.insert(args.begin(), "--local");
        if (option == "--json") args.insert(args.begin(), "--check");
        // The lists need numbers, and --heel is refused without --speed, so a speed goes along
        // with each of them: {"--heel", "1", "--speed=2"}.
        if (option == "--heel" || option == "--speed" || option == "--yaw" || option == "--dkeel" ||
            option == "--drudr" || option == "--upright-speed") {
            args.back() = "1";
            args.push_back("--speed=2");
            // For --speed itself the added speed would be a second one and be refused as given
            // twice, so it is taken off again, leaving {"--speed", "1"}.
            if (option == "--speed") args.pop_back();
        }
        EXPECT_EQ(parse(args).error, "") << option;
    }
}

}  // namespace
}  // namespace casegen::testing
