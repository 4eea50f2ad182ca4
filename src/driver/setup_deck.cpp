/*
 * Reads the setup deck into the store by walking a fixed table of entries, each standing for a
 * comment line and the line of data after it. DeckReading carries out one entry at a time, finds
 * the store fields through deck_field and, when asked, adds both lines to the transcript. The
 * order of the entries is the order of the deck, and the isavf value decides whether the datum
 * entry is read.
 */
#include "driver/setup_deck.hpp"

#include <array>
#include <string>
#include <string_view>

namespace casegen {

namespace {

using V = DeckValue;

// One comment line and the value or text line after it. Steps are named by
// what the line holds; `list_fields` adds the field names in parentheses
// where the words alone do not say them.
struct DeckEntry {
    // The kind of the entry's second line; the comment line before it is implied.
    DeckLineKind kind;
    std::string_view what;
    bool list_fields;
    // How many places of `values` are in use, at most 6. The places after them hold no meaningful
    // field and must not be looked at.
    std::uint8_t count;
    std::array<DeckValue, 6> values;
};

constexpr DeckEntry title{DeckLineKind::text, "the case title", false, 1, {V::title}};
constexpr DeckEntry isavf{DeckLineKind::value, "isavf", false, 1, {V::isavf}};
constexpr DeckEntry datum{DeckLineKind::value, "the datum point", true, 3, {V::xdatum, V::ydatum, V::zdatum}};
// The deck after the isavf line and the datum lines.
constexpr DeckEntry rest_of_deck[] = {
    {DeckLineKind::value, "sref cref", false, 2, {V::sref, V::cref}},
    {DeckLineKind::value, "xfrnt xback zside", false, 3, {V::xfrnt, V::xback, V::zside}},
    {DeckLineKind::value, "grav dens visc", false, 3, {V::grav, V::dens, V::visc}},
    {DeckLineKind::value, "the f tab points", true, 4, {V::xftab1, V::yftab1, V::xftab2, V::yftab2}},
    {DeckLineKind::value, "the k tab points", true, 4, {V::xktab1, V::yktab1, V::xktab2, V::yktab2}},
    {DeckLineKind::value, "the r tab points", true, 4, {V::xrtab1, V::yrtab1, V::xrtab2, V::yrtab2}},
    {DeckLineKind::value, "the component integers", true, 6,
     {V::icmphl, V::icmpkl, V::icmpbl, V::icmpwg, V::icmpfr, V::icmprd}},
    {DeckLineKind::value, "ymwlt", false, 1, {V::ymwlt}},
    {DeckLineKind::value, "the crew weight", true, 3, {V::crew_wght, V::crew_xwght, V::crew_ywght}},
    {DeckLineKind::value, "the sail weight", true, 3, {V::sail_wght, V::sail_xwght, V::sail_ywght}},
    {DeckLineKind::value, "the ball weight", true, 3, {V::ball_wght, V::ball_xwght, V::ball_ywght}},
    {DeckLineKind::value, "ycsail0", false, 1, {V::ycsail0}},
    {DeckLineKind::text, "the network database directory", false, 1, {V::netdir}},
    {DeckLineKind::text, "the restart directory", false, 1, {V::rstdir}},
};

// Keeps the position in the deck from one entry to the next: `line_` counts deck lines,
// `last_input_` is the input line where the previous read ended. One object must therefore read
// the whole deck in order.
class DeckReading {
public:
    DeckReading(Store& store, FreeFormReader& deck, std::vector<ReadDeckLine>* transcript)
        : store_(store), deck_(deck), transcript_(transcript) {}

    // The comment line before the entry, then the entry's own line.
    void read(const DeckEntry& entry) {
        std::string comment;
        ++line_;
        deck_.skip_line(step("the comment line before " + std::string(entry.what)),
                        transcript_ != nullptr ? &comment : nullptr);
        record(DeckLineKind::comment, entry, std::move(comment));

        ++line_;
        const std::span<const DeckValue> values(entry.values.data(), entry.count);
        if (entry.kind == DeckLineKind::text) {
            // A text entry has exactly one field, and that field must be a text one, since its
            // pointer is followed without a test.
            deck_.read_text(*deck_field(store_, values.front()).text, step(entry.what));
        } else {
            // Every place needs something to refer to. For "sref cref" the first two are then
            // pointed at the fields, and the span passed on is two long, so the other four are not
            // handed to the reader.
            std::array<Target, 6> targets{dummy_, dummy_, dummy_, dummy_, dummy_, dummy_};
            for (std::size_t k = 0; k < values.size(); ++k) targets[k] = target(values[k]);
            std::string what(entry.what);
            if (entry.list_fields) {
                what += " (";
                for (std::size_t k = 0; k < values.size(); ++k) {
                    if (k > 0) what += ' ';
                    what += field_name(values[k]);
                }
                what += ')';
            }
            deck_.read_values(std::span<const Target>(targets.data(), values.size()), step(what));
        }
        // Reached only when the read has returned, so a line on which it throws does not enter the
        // transcript.
        record(entry.kind, entry, "");
    }

private:
    std::string step(std::string_view what) const {
        return "deck line " + std::to_string(line_) + ", " + std::string(what);
    }

    Target target(DeckValue value) {
        DeckField field = deck_field(store_, value);
        // A field that is not an integer is taken to be a real, so text fields must not come
        // through here.
        if (field.integer != nullptr) return *field.integer;
        return *field.real;
    }

    void record(DeckLineKind kind, const DeckEntry& entry, std::string comment) {
        const std::int64_t last = deck_.line_number();
        if (transcript_ != nullptr) {
            ReadDeckLine line;
            line.number = line_;
            line.kind = kind;
            line.what = entry.what;
            if (kind != DeckLineKind::comment) line.values.assign(entry.values.begin(), entry.values.begin() + entry.count);
            line.first_input = last_input_ + 1;
            line.last_input = last;
            line.comment = std::move(comment);
            transcript_->push_back(std::move(line));
        }
        last_input_ = last;
    }

    Store& store_;
    FreeFormReader& deck_;
    std::vector<ReadDeckLine>* transcript_;
    std::int32_t line_ = 0;
    std::int64_t last_input_ = 0;
    float dummy_ = 0.0f;  // fills the unused places of the target array
};

}  // namespace

void read_setup_deck(Store& store, FreeFormReader& deck, const LConst& flags,
                     std::vector<ReadDeckLine>* transcript) {
    DeckReading reading(store, deck, transcript);
    reading.read(title);
    // Must come before the datum test, which looks at the value this stores.
    reading.read(isavf);
    // The datum lines, when present, move every later line down by two.
    if (is_datum_case(store.iconst.isavf)) reading.read(datum);
    // Each entry takes two deck lines: the 14 here and the two above make 32, and the datum entry
    // makes 34.
    for (const DeckEntry& entry : rest_of_deck) reading.read(entry);
    // The flags come from the caller, not the deck, and are stored only once the whole deck has
    // been read.
    store.lconst = flags;
}

}  // namespace casegen
