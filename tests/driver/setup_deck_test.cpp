// The setup deck: which line fills which field, the datum lines, decks out
// of step with their isavf, texts, slashes, short value lines, the
// component-present flags and the diagnostics of a deck that fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "store/parameter_store.hpp"
#include "support/param_names.hpp"
#include "support/text_lines.hpp"
#include "base/failure.hpp"
#include "input/free_form_reader.hpp"
#include "input/line_input.hpp"

namespace casegen::testing {
namespace {

// The 34-line worked example: isavf 2 with a datum point.
Lines datum_deck() {
    return {"setup deck, study A",
            "Study A: hull with keel, bulb, wings and rudder",
            "isavf",
            "2",
            "datum point x y z",
            "5.2 0.0 0.0",
            "sref cref",
            "12.5 1.8",
            "xfrnt xback zside",
            "-20.0 40.0 15.0",
            "grav dens visc",
            "9.81 1025.9 1.19e-6",
            "f tab: x1 y1 x2 y2",
            "1.5 -0.3 1.8 -1.2",
            "k tab: x1 y1 x2 y2",
            "2.0 -1.5 2.4 -2.5",
            "r tab: x1 y1 x2 y2",
            "9.0 -0.5 9.2 -1.6",
            "component integers hull keel bulb wing frud rudr",
            "1 2 3 4 0 5",
            "mwlt y",
            "0.35",
            "crew wght x y",
            "400.0 8.5 0.0",
            "sail wght x y",
            "150.0 5.0 8.0",
            "ball wght x y",
            "0.0 0.0 0.0",
            "sail centre y at zero heel",
            "9.5",
            "network database directory",
            "/data/nets",
            "restart directory",
            "none"};
}

// The same deck with isavf 1 and without the two datum lines: 32 lines.
Lines plain_deck() {
    Lines lines = datum_deck();
    lines[3] = "1";
    lines.erase(lines.begin() + 4, lines.begin() + 6);
    return lines;
}

// Reads `deck` into `store`; returns "" or the failure's diagnostic line and
// the number of input lines taken.
struct DeckResult {
    std::string failure;
    // Set for a failed read as well, since it is taken from the input after the catch.
    std::int64_t lines_taken = 0;
};

// Fills the caller's store in place, so after a failure the store still holds what was read before
// it. DeckShortValueLine relies on this when it looks at sref after a failed deck.
DeckResult read_deck(Store& store, const std::string& deck, const LConst& flags = fixed_component_flags) {
    LineInput input = LineInput::from_text(deck);
    FreeFormReader reader(input);
    DeckResult result;
    try {
        read_setup_deck(store, reader, flags);
    } catch (const Failure& failure) {
        // Keeping the text instead of rethrowing lets a test compare the whole diagnostic. An
        // exception of another type is not caught here and fails the test by itself.
        result.failure = failure.what();
    }
    result.lines_taken = input.line_number();
    return result;
}

// Compares bytes, not values, so 0.0 and -0.0 count as different. The run group, which holds
// rstdir and the conditions, takes no part in the comparison.
bool same_store(const Store& a, const Store& b) {
    return std::memcmp(&a.iconst, &b.iconst, sizeof(IConst)) == 0 &&
           std::memcmp(&a.rconst, &b.rconst, sizeof(RConst)) == 0 &&
           std::memcmp(&a.cconst, &b.cconst, sizeof(CConst)) == 0 &&
           std::memcmp(&a.lconst, &b.lconst, sizeof(LConst)) == 0 &&
           std::memcmp(&a.foilopts, &b.foilopts, sizeof(FoilOpts)) == 0 &&
           std::memcmp(&a.surfopts, &b.surfopts, sizeof(SurfOpts)) == 0;
}

// Every deck field of the worked example except the datum point.
void expect_worked_example_fields(const Store& s) {
    const IConst& i = s.iconst;
    const RConst& r = s.rconst;
    // view() gives the text with its padding, so the expected text has to be padded too.
    EXPECT_EQ(s.cconst.title.view(), padded("Study A: hull with keel, bulb, wings and rudder"));
    // These comparisons are exact, with no tolerance: the reader must turn 1.19e-6 into the same
    // float that the compiler makes of 1.19e-6f.
    EXPECT_EQ(r.sref, 12.5f);
    EXPECT_EQ(r.cref, 1.8f);
    EXPECT_EQ(r.xfrnt, -20.0f);
    EXPECT_EQ(r.xback, 40.0f);
    EXPECT_EQ(r.zside, 15.0f);
    EXPECT_EQ(r.grav, 9.81f);
    EXPECT_EQ(r.dens, 1025.9f);
    EXPECT_EQ(r.visc, 1.19e-6f);
    EXPECT_EQ(r.xftab1, 1.5f);
    EXPECT_EQ(r.yftab1, -0.3f);
    EXPECT_EQ(r.xftab2, 1.8f);
    EXPECT_EQ(r.yftab2, -1.2f);
    EXPECT_EQ(r.xktab1, 2.0f);
    EXPECT_EQ(r.yktab1, -1.5f);
    EXPECT_EQ(r.xktab2, 2.4f);
    EXPECT_EQ(r.yktab2, -2.5f);
    EXPECT_EQ(r.xrtab1, 9.0f);
    EXPECT_EQ(r.yrtab1, -0.5f);
    EXPECT_EQ(r.xrtab2, 9.2f);
    EXPECT_EQ(r.yrtab2, -1.6f);
    // The deck gives x and y for the tab points but no z, so the z fields must still hold the zero
    // of a fresh store.
    for (float z : {r.zftab1, r.zftab2, r.zktab1, r.zktab2, r.zrtab1, r.zrtab2}) EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(i.icmphl, 1);
    EXPECT_EQ(i.icmpkl, 2);
    EXPECT_EQ(i.icmpbl, 3);
    EXPECT_EQ(i.icmpwg, 4);
    EXPECT_EQ(i.icmpfr, 0);
    EXPECT_EQ(i.icmprd, 5);
    EXPECT_EQ(r.ymwlt, 0.35f);
    EXPECT_EQ(r.crew.wght, 400.0f);
    EXPECT_EQ(r.crew.xwght, 8.5f);
    EXPECT_EQ(r.crew.ywght, 0.0f);
    EXPECT_EQ(r.sail.wght, 150.0f);
    EXPECT_EQ(r.sail.xwght, 5.0f);
    EXPECT_EQ(r.sail.ywght, 8.0f);
    EXPECT_EQ(r.ball.wght, 0.0f);
    EXPECT_EQ(r.ball.xwght, 0.0f);
    EXPECT_EQ(r.ball.ywght, 0.0f);
    EXPECT_EQ(r.ycsail0, 9.5f);
    EXPECT_EQ(s.cconst.netdir.view(), padded("/data/nets"));
    EXPECT_EQ(s.run.rstdir.view(), padded("none"));
    // Nothing beyond the deck: the mwlt item and the zwght values are the
    // per-run defaults' business.
    EXPECT_EQ(r.mwlt.ywght, 0.0f);
    // make_run_store gives nside 1 or 2 depending on the kind of run; zero shows that reading the
    // deck does not set it.
    EXPECT_EQ(i.nside, 0);
}

// These are the flags read_deck passes when a test names none. They do not follow the component
// integers: lfrud is false here even in the isavf 3 test, where icmpfr is read as 3.
void expect_fixed_flags(const LConst& f) {
    EXPECT_TRUE(f.lhull);
    EXPECT_TRUE(f.lkeel);
    EXPECT_TRUE(f.lbulb);
    EXPECT_TRUE(f.lwing);
    EXPECT_FALSE(f.lfrud);
    EXPECT_TRUE(f.lrudr);
    EXPECT_TRUE(f.lsurf);
}

TEST(SetupDeck, WorkedExampleFillsEveryField) {
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, join_lines(datum_deck()));
    // Stops the test at a failed read, before a row of field mismatches, and prints the diagnostic
    // as the difference from the empty text.
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.lines_taken, 34);
    EXPECT_EQ(s->iconst.isavf, 2);
    EXPECT_EQ(s->rconst.xdatum, 5.2f);
    EXPECT_EQ(s->rconst.ydatum, 0.0f);
    EXPECT_EQ(s->rconst.zdatum, 0.0f);
    expect_worked_example_fields(*s);
    expect_fixed_flags(s->lconst);
}

struct IsavfCase {
    std::int32_t isavf;
    // The expected answer. It also picks the deck form, so the test does not lean on
    // is_datum_case, which it checks.
    bool datum;
};

class DeckDatumCase : public ::testing::TestWithParam<IsavfCase> {};

TEST_P(DeckDatumCase, DatumLinesAreReadExactlyForTheirIsavf) {
    const IsavfCase& c = GetParam();
    EXPECT_EQ(is_datum_case(c.isavf), c.datum);
    Lines lines = c.datum ? datum_deck() : plain_deck();
    lines[3] = std::to_string(c.isavf);
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, join_lines(lines));
    ASSERT_EQ(r.failure, "");
    // If the reader and the deck form disagreed, the count would be off by the two datum lines or
    // the read would fail.
    EXPECT_EQ(r.lines_taken, c.datum ? 34 : 32);
    EXPECT_EQ(s->iconst.isavf, c.isavf);
    EXPECT_EQ(s->rconst.xdatum, c.datum ? 5.2f : 0.0f);
    expect_worked_example_fields(*s);
}

// The false cases rule out simpler tests for a datum: 0 is even, -2 has the magnitude of 2, and
// 202 has the same last two digits as 102. The generated test names may hold only letters, digits
// and underscores, so the minus of -2 cannot go into a name as it is.
INSTANTIATE_TEST_SUITE_P(Table, DeckDatumCase,
                         ::testing::Values(IsavfCase{2, true}, IsavfCase{4, true}, IsavfCase{102, true},
                                           IsavfCase{104, true}, IsavfCase{0, false}, IsavfCase{1, false},
                                           IsavfCase{3, false}, IsavfCase{103, false}, IsavfCase{-2, false},
                                           IsavfCase{202, false}),
                         [](const auto& p) { return "isavf_" + value_name(p.param.isavf); });

// A 34-line datum deck whose value lines carry enough values to be read one
// read late as well (what is left over on a line is dropped).
Lines datum_deck_with_spare_values() {
    // The four lines changed here are the ones too short for the read that comes after their own.
    // With isavf 3 the sref line serves xfrnt xback zside and needs a third value, the grav line
    // serves the four f tab values, the r tab line the six component integers, and the mwlt line
    // the three crew values. Other lines already hold enough.
    Lines lines = datum_deck();
    lines[7] = "12.5 1.8 7.0";                // sref cref
    lines[11] = "9.81 1025.9 1.19e-6 0.5";    // grav dens visc
    lines[17] = "9.0 -0.5 9.2 -1.6 3 4";      // r tab
    lines[21] = "0.35 1.0 2.0";               // ymwlt
    return lines;
}

TEST(SetupDeck, DatumDeckReadWithIsavf4) {
    Lines lines = datum_deck_with_spare_values();
    // isavf 4 keeps the read in step, so the spare values are left over at the end of their lines
    // and the fields must equal those of the plain worked example.
    lines[3] = "4";
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, join_lines(lines));
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.lines_taken, 34);
    EXPECT_EQ(s->rconst.xdatum, 5.2f);
    expect_worked_example_fields(*s);
}

// With isavf 3 the datum comment is taken as the comment before sref, the
// datum values as sref and cref, and every later read takes the line two
// places below its own.
TEST(SetupDeck, DatumDeckWithIsavf3IsReadTwoLinesOutOfStep) {
    Lines lines = datum_deck_with_spare_values();
    lines[3] = "3";
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, join_lines(lines));
    ASSERT_EQ(r.failure, "");
    // The read still takes its 32 lines and ends on "/data/nets", leaving the last comment and
    // "none" unread.
    EXPECT_EQ(r.lines_taken, 32);
    const RConst& x = s->rconst;
    const IConst& i = s->iconst;
    EXPECT_EQ(i.isavf, 3);
    EXPECT_EQ(x.xdatum, 0.0f);
    EXPECT_EQ(x.ydatum, 0.0f);
    EXPECT_EQ(x.zdatum, 0.0f);
    // From the datum line "5.2 0.0 0.0": two values are taken and the third is dropped.
    EXPECT_EQ(x.sref, 5.2f);
    EXPECT_EQ(x.cref, 0.0f);
    EXPECT_EQ(x.xfrnt, 12.5f);
    EXPECT_EQ(x.xback, 1.8f);
    // The spare 7.0 of the sref line. Without it the read would go on to the word xfrnt and fail,
    // as the DatumDeckWithIsavf3 case below shows.
    EXPECT_EQ(x.zside, 7.0f);
    EXPECT_EQ(x.grav, -20.0f);
    EXPECT_EQ(x.dens, 40.0f);
    EXPECT_EQ(x.visc, 15.0f);
    EXPECT_EQ(x.xftab1, 9.81f);
    EXPECT_EQ(x.yftab1, 1025.9f);
    EXPECT_EQ(x.xftab2, 1.19e-6f);
    EXPECT_EQ(x.yftab2, 0.5f);
    EXPECT_EQ(x.xktab1, 1.5f);
    EXPECT_EQ(x.yktab2, -1.2f);
    EXPECT_EQ(x.xrtab1, 2.0f);
    EXPECT_EQ(x.yrtab2, -2.5f);
    // The r tab line read into integers: truncated toward zero.
    EXPECT_EQ(i.icmphl, 9);
    // From -0.5, and icmpwg below from -1.6. Rounding down would give -1 and -2 instead of 0 and
    // -1.
    EXPECT_EQ(i.icmpkl, 0);
    EXPECT_EQ(i.icmpbl, 9);
    EXPECT_EQ(i.icmpwg, -1);
    EXPECT_EQ(i.icmpfr, 3);
    EXPECT_EQ(i.icmprd, 4);
    // The first of the component integers "1 2 3 4 0 5"; the other five are dropped.
    EXPECT_EQ(x.ymwlt, 1.0f);
    EXPECT_EQ(x.crew.wght, 0.35f);
    EXPECT_EQ(x.crew.xwght, 1.0f);
    EXPECT_EQ(x.crew.ywght, 2.0f);
    EXPECT_EQ(x.sail.wght, 400.0f);
    EXPECT_EQ(x.sail.xwght, 8.5f);
    EXPECT_EQ(x.ball.wght, 150.0f);
    EXPECT_EQ(x.ball.ywght, 8.0f);
    EXPECT_EQ(x.ycsail0, 0.0f);
    // A text read takes the line as it stands, so the number meant for ycsail0 ends up as a
    // directory name and no failure is raised.
    EXPECT_EQ(s->cconst.netdir.view(), padded("9.5"));
    EXPECT_EQ(s->run.rstdir.view(), padded("/data/nets"));
    expect_fixed_flags(s->lconst);
}

TEST(SetupDeck, ThirtyThreeLineDeckGivesTheSameStoreAsThirtyTwo) {
    auto a = std::make_unique<Store>();
    auto b = std::make_unique<Store>();
    ASSERT_EQ(read_deck(*a, join_lines(plain_deck())).failure, "");
    Lines longer = plain_deck();
    // The reader stops after the restart line, so this text is never looked at, though its words
    // would fail a read of numbers.
    longer.push_back("an unread trailing line 1 2 3");
    DeckResult r = read_deck(*b, join_lines(longer));
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.lines_taken, 32);
    EXPECT_TRUE(same_store(*a, *b));
}

TEST(SetupDeck, CommentLinesAreDiscardedWhateverTheyHold) {
    // Read as values, these would count as numbers, separators, a slash that ends the read, or
    // unreadable words. The blank ones also show that an empty comment line still counts as a
    // line.
    const char* comments[] = {"7 8 9", "", "   ", "/ , *", "1*2 x", "\t"};
    Lines lines = plain_deck();
    std::size_t k = 0;
    for (std::size_t n = 1; n <= 31; n += 2) lines[n - 1] = comments[k++ % std::size(comments)];
    auto a = std::make_unique<Store>();
    auto b = std::make_unique<Store>();
    ASSERT_EQ(read_deck(*a, join_lines(plain_deck())).failure, "");
    ASSERT_EQ(read_deck(*b, join_lines(lines)).failure, "");
    EXPECT_TRUE(same_store(*a, *b));
}

TEST(SetupDeck, SlashEndingTheCrewLineLeavesItsPositionAtZero) {
    // The slash ends the read with the remaining values untouched, whether it follows a blank, the
    // number itself or a comma. In the second text 8.5 and 0.6 come after the slash and must not
    // be stored.
    for (const char* crew : {"400.0 /", "400.0/ 8.5 0.6", "400.0,/"}) {
        SCOPED_TRACE(crew);
        auto s = std::make_unique<Store>();
        ASSERT_EQ(read_deck(*s, join_lines(with_line(plain_deck(), 22, crew))).failure, "");
        EXPECT_EQ(s->rconst.crew.wght, 400.0f);
        EXPECT_EQ(s->rconst.crew.xwght, 0.0f);
        EXPECT_EQ(s->rconst.crew.ywght, 0.0f);
        // The sail and restart values show that the read did not go on to the next line for the
        // two missing crew values, as it would for a short line without a slash.
        EXPECT_EQ(s->rconst.sail.wght, 150.0f);
        EXPECT_EQ(s->rconst.sail.ywght, 8.0f);
        EXPECT_EQ(s->run.rstdir.view(), padded("none"));
    }
}

// A value line one value short makes the read go on into the comment line
// below: its first word becomes the missing value, or fails the deck.
struct ShortLineCase {
    const char* comment;       // line 7, below the short sref cref line
    float cref;                // what cref holds afterwards
    const char* diagnostic;
};

class DeckShortValueLine : public ::testing::TestWithParam<ShortLineCase> {};

TEST_P(DeckShortValueLine, ReadContinuesOntoTheCommentLine) {
    const ShortLineCase& c = GetParam();
    Lines lines = with_line(with_line(plain_deck(), 6, "12.5"), 7, c.comment);
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, join_lines(lines));
    EXPECT_EQ(r.failure, c.diagnostic);
    // Values are stored as they are read, so sref is kept although the same read may fail on cref.
    EXPECT_EQ(s->rconst.sref, 12.5f);
    EXPECT_EQ(s->rconst.cref, c.cref);
    EXPECT_FALSE(s->lconst.lhull);  // the flags come only after a whole deck
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeckShortValueLine,
    ::testing::Values(
        // A word: an unreadable item on the comment line.
        ShortLineCase{"xfrnt xback zside", 0.0f,
                      "standard input:7: unreadable item \"xfrnt\" while reading deck line 6, sref cref; line 6 "
                      "holds only 1 of its 2 values, so the read went on to the next line"},
        // A number: it is cref; the values line of xfrnt is then taken as
        // its comment and the xfrnt read meets the next comment.
        ShortLineCase{"1.8 then xfrnt xback zside", 1.8f,
                      "standard input:9: unreadable item \"grav\" while reading deck line 8, xfrnt xback zside; "
                      "deck line 6, sref cref, holds only 1 of its 2 values on line 6 and took the rest from line 7, "
                      "so every later deck line is read out of step"},
        // A word beginning with t reads as the logical true, -1.0.
        ShortLineCase{"total extents xfrnt xback zside", -1.0f,
                      "standard input:9: unreadable item \"grav\" while reading deck line 8, xfrnt xback zside; "
                      "deck line 6, sref cref, holds only 1 of its 2 values on line 6 and took the rest from line 7, "
                      "so every later deck line is read out of step"}),
    [](const auto& p) { return name_from_text(p.param.comment); });

TEST(SetupDeck, TextLinesKeepTheirFirst255Characters) {
    std::string pattern;
    // 40 times 26 characters, enough for the longest line of 1000. Neighbouring characters differ,
    // so a text cut or shifted by one place shows up.
    for (int k = 0; k < 40; ++k) pattern += "abcdefghijklmnopqrstuvwxyz";  // 1040 characters
    // 254, 255 and 256 surround the limit. Length 0 checks that an empty line is taken as an empty
    // text and not skipped, which the count of 32 lines confirms.
    for (std::size_t length : {0u, 1u, 254u, 255u, 256u, 1000u}) {
        SCOPED_TRACE(::testing::Message() << "line of " << length << " characters");
        std::string line = pattern.substr(0, length);
        Lines lines = with_line(with_line(with_line(plain_deck(), 2, line), 30, line), 32, line);
        auto s = std::make_unique<Store>();
        DeckResult r = read_deck(*s, join_lines(lines));
        ASSERT_EQ(r.failure, "");
        EXPECT_EQ(r.lines_taken, 32);
        std::string expected = padded(pattern.substr(0, length < 255 ? length : 255));
        // The bar marks the end of the text, so that a difference in trailing blanks can be seen
        // in a failure message.
        EXPECT_EQ(std::string(s->cconst.title.view()) + "|", expected + "|");
        EXPECT_EQ(std::string(s->cconst.netdir.view()) + "|", expected + "|");
        EXPECT_EQ(std::string(s->run.rstdir.view()) + "|", expected + "|");
    }
}

TEST(SetupDeck, RestartLineIsKeptAsWritten) {
    // "None" and " none" must not be turned into "none": the deck reader keeps capitals and
    // leading blanks and gives the word no meaning of its own.
    for (const char* restart : {"none", "None", " none", "none  ", "/data/restart"}) {
        SCOPED_TRACE(restart);
        auto s = std::make_unique<Store>();
        ASSERT_EQ(read_deck(*s, join_lines(with_line(plain_deck(), 32, restart))).failure, "");
        EXPECT_EQ(std::string(s->run.rstdir.view()) + "|", padded(restart) + "|");
    }
}

TEST(SetupDeck, ComponentFlagsAreSetAfterTheDeck) {
    auto s = std::make_unique<Store>();
    ASSERT_EQ(read_deck(*s, join_lines(plain_deck())).failure, "");
    expect_fixed_flags(s->lconst);

    // Flags handed in replace whatever the store held.
    auto t = std::make_unique<Store>();
    // Starting with every flag true shows that a false in the given set clears a flag, which
    // merging the two sets would not do.
    t->lconst = LConst{true, true, true, true, true, true, true};
    const LConst given{false, true, false, true, false, true, false};
    ASSERT_EQ(read_deck(*t, join_lines(plain_deck()), given).failure, "");
    EXPECT_EQ(std::memcmp(&t->lconst, &given, sizeof given), 0);
}

struct FailureCase {
    // Also the name of the generated test, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string deck;
    std::string diagnostic;
};

// GoogleTest finds this through the namespace of FailureCase, so it has to stay beside the type.
// It prints the case name in place of the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DeckFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DeckFailure, EndsWithOneDiagnosticLineAndNoFlags) {
    auto s = std::make_unique<Store>();
    DeckResult r = read_deck(*s, GetParam().deck);
    EXPECT_EQ(r.failure, GetParam().diagnostic);
    // The default flags have both lhull and lsurf true, so false here means that a failed read
    // never reached the step that sets them.
    EXPECT_FALSE(s->lconst.lhull);
    EXPECT_FALSE(s->lconst.lsurf);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeckFailure,
    ::testing::Values(
        FailureCase{"EmptyInput", "",
                    "standard input:1: end of input while reading deck line 1, the comment line before the case title"},
        FailureCase{"EndBeforeTitle", join_lines(first_lines(plain_deck(), 1)),
                    "standard input:2: end of input while reading deck line 2, the case title"},
        FailureCase{"EndBeforeComment", join_lines(first_lines(plain_deck(), 10)),
                    "standard input:11: end of input while reading deck line 11, the comment line before the f tab "
                    "points"},
        FailureCase{"EndInsideValueRead", join_lines(first_lines(plain_deck(), 11)) + "1.5 -0.3\n",
                    "standard input:13: end of input while reading deck line 12, the f tab points (xftab1 yftab1 "
                    "xftab2 yftab2); line 12 holds only 2 of its 4 values, so the read went on to the next line"},
        FailureCase{"EndAtRestartLine", join_lines(first_lines(plain_deck(), 31)),
                    "standard input:32: end of input while reading deck line 32, the restart directory"},
        FailureCase{"EndAtRestartLineWithDatum", join_lines(first_lines(datum_deck(), 33)),
                    "standard input:34: end of input while reading deck line 34, the restart directory"},
        FailureCase{"UnreadableIsavf", join_lines(with_line(plain_deck(), 4, "x")),
                    "standard input:4: unreadable item \"x\" while reading deck line 4, isavf"},
        FailureCase{"SignWithoutDigitsForIsavf", join_lines(with_line(plain_deck(), 4, "-")),
                    "standard input:4: value not convertible \"-\" while reading deck line 4, isavf"},
        FailureCase{"ExponentLetterForComponentInteger", join_lines(with_line(plain_deck(), 18, "1 2 3 4 e 5")),
                    "standard input:18: value not convertible \"e\" while reading deck line 18, the component "
                    "integers (icmphl icmpkl icmpbl icmpwg icmpfr icmprd)"},
        FailureCase{"UnreadableDatumValue", join_lines(with_line(datum_deck(), 6, "5.2 abc 0.0")),
                    "standard input:6: unreadable item \"abc\" while reading deck line 6, the datum point (xdatum "
                    "ydatum zdatum)"},
        FailureCase{"UnreadableCrewValue", join_lines(with_line(datum_deck(), 24, "400.0 # 0.0")),
                    "standard input:24: unreadable item \"#\" while reading deck line 24, the crew weight (wght "
                    "xwght ywght)"},
        // The worked example with isavf 3: xfrnt and xback come from the sref
        // line, and zside from the word below it.
        FailureCase{"DatumDeckWithIsavf3", join_lines(with_line(datum_deck(), 4, "3")),
                    "standard input:9: unreadable item \"xfrnt\" while reading deck line 8, xfrnt xback zside; "
                    "line 8 holds only 2 of its 3 values, so the read went on to the next line"},
        // A datum isavf without datum lines: the sref cref line is too short
        // for the datum point.
        FailureCase{"PlainDeckWithIsavf2", join_lines(with_line(plain_deck(), 4, "2")),
                    "standard input:7: unreadable item \"xfrnt\" while reading deck line 6, the datum point (xdatum "
                    "ydatum zdatum); line 6 holds only 2 of its 3 values, so the read went on to the next line"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace casegen::testing
