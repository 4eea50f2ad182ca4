/*
 * Reads a setup deck, plans its runs and builds each run's store in memory, to gather a DeckCheck:
 * the plan, the values as they would be written and the warnings about doubtful lines.
 * check_deck() sets the order and Checker words the warnings, both working on the same check and
 * deck store. The order matters: a warning names its deck line from the list that the read fills,
 * the viscosity is judged by its shown text, and the restart warning quotes a record that the loop
 * over the runs has stored. The warnings are sorted by input line at the end.
 */
#include "driver/deck_check.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <memory>
#include <span>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "driver/run_store.hpp"
#include "input/free_form_reader.hpp"
#include "outdat/deck_fields.hpp"

namespace casegen {

namespace {

// Gives the messages here one common second argument. The call has to be qualified: a plain
// quoted(text, 60) would find this one-argument function first and not compile.
std::string quoted(std::string_view text) { return casegen::quoted(text, 60); }

// The value must be a number: when the field has no integer its real is read without a test.
// viscosity() asks for visc, and written_value() calls this after it has turned texts away.
std::string number_text(Store& store, DeckValue value) {
    DeckField field = deck_field(store, value);
    if (field.integer != nullptr) return std::to_string(*field.integer);
    // The shortest decimal that reads back as the same single-precision value.
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, *field.real).ptr;
    return std::string(digits, end);
}

// A value's name in a warning; the weight fields by their item.
std::string value_label(DeckValue value) {
    std::string item;
    switch (value) {
    case DeckValue::crew_wght:
    case DeckValue::crew_xwght:
    case DeckValue::crew_ywght: item = "crew "; break;
    case DeckValue::sail_wght:
    case DeckValue::sail_xwght:
    case DeckValue::sail_ywght: item = "sail "; break;
    case DeckValue::ball_wght:
    case DeckValue::ball_xwght:
    case DeckValue::ball_ywght: item = "ball "; break;
    default: break;
    }
    return item + std::string(field_name(value));
}

std::string values_count(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// The carriage return counts as blank, so an empty line from a file with CRLF line ends is still
// empty.
bool is_blank_text(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "None", " none", "NONE ": meant as none, but only "none" from the first
// column is.
bool looks_like_none(std::string_view text) {
    while (!text.empty() && is_blank_text(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_text(text.back())) text.remove_suffix(1);
    // The exact word "none" passes this test too, so restart_directory() rules it out before it
    // asks.
    if (text.size() != 4) return false;
    for (std::size_t k = 0; k < 4; ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "none"[k]) return false;
    }
    return true;
}

// Holds references to the check and the deck store, so both must outlive it. The deck's lines must
// be read before a method that names one is called: the lookups fall back on the last line, which
// an empty list does not have.
class Checker {
public:
    Checker(DeckCheck& check, Store& store) : check_(check), store_(store) {}

    // The number in note.filled changes its meaning with the kind: the values found on the line
    // for ran_short, the length in characters for text_cut, and the index of the value within the
    // line for word_as_value.
    void reading_notes(const std::vector<ReadNote>& notes) {
        for (const ReadNote& note : notes) {
            const ReadDeckLine& line = line_of_input(note.line);
            switch (note.kind) {
            case ReadNote::Kind::values_left_over:
                warn(note.line, quoted(note.text) + " is left over after the " + values_count(line.values.size()) +
                                    " of " + about(line) + " and ignored" +
                                    (note.comma_between_digits
                                         ? "; a comma between digits separates two values, it is no decimal point"
                                         : "; is a line missing or out of place above?"));
                break;
            case ReadNote::Kind::ran_short:
                warn(note.line, about(line) + " has " +
                                    (note.filled == 0 ? std::string("none") : std::to_string(note.filled)) +
                                    " of its " + values_count(static_cast<std::size_t>(note.needed)) +
                                    " on this line, so the read went on to line " +
                                    std::to_string(line.last_input) +
                                    "; give the line all its values or end it with /");
                break;
            case ReadNote::Kind::no_separator:
                warn(note.line, quoted(note.text) + " runs straight into " + quoted(note.next) + " in " +
                                    about(line) + ": the value ends before " + quoted(note.next) +
                                    "; check the number");
                break;
            case ReadNote::Kind::text_cut:
                warn(note.line, about(line) + " is " + std::to_string(note.filled) +
                                    " characters long; the files get its first 255 and lose " + quoted(note.text));
                break;
            case ReadNote::Kind::word_as_value: word_as_value(note, line); break;
            }
        }
    }

    // "f" of a comment line "f tab points", read where a value line ran
    // short: a value of the reading rules that no deck means.
    void word_as_value(const ReadNote& note, const ReadDeckLine& line) {
        std::string reads_as;
        switch (note.word_value) {
        case ReadNote::WordValue::logical_true: reads_as = "the logical true, -1,"; break;
        case ReadNote::WordValue::logical_false: reads_as = "the logical false, 0,"; break;
        case ReadNote::WordValue::zero: reads_as = "0"; break;
        }
        // The index counts from 0 within the line's values; past their end the warning says "a
        // value" instead of a name.
        const auto index = static_cast<std::size_t>(note.filled);
        const std::string field = index < line.values.size() ? value_label(line.values[index]) : "a value";
        // For "E5" that is not marked as a word, the leading letter must be an exponent's. A real
        // word starts with a letter as well, so note.word is asked first below. The cast keeps
        // isalpha defined for characters with a negative code.
        const bool exponent = !note.text.empty() && std::isalpha(static_cast<unsigned char>(note.text.front())) != 0;
        warn(note.line, quoted(note.text) + " is read as " + reads_as + " for " + field + " of " + about(line) +
                            (note.word       ? "; a word is no number"
                             : exponent      ? "; it has no digits before its exponent"
                                             : "; it has no digits"));
    }

    // Goes on with the input where the deck's read stopped, so it has to come after that read.
    // Blank lines are passed over, and the first line with something in it gives the one warning.
    void input_after_deck(LineInput& input) {
        const ReadDeckLine& last = check_.lines.back();
        while (input.next_line()) {
            input.consume_while(is_blank_text);
            if (input.peek() < 0) continue;
            warn(input.line_number(), "the input goes on after the deck's last line (deck line " +
                                          std::to_string(last.number) + ", input line " +
                                          std::to_string(last.last_input) + "): is there a line too many above?");
            return;
        }
    }

    void restart_directory() {
        const TextField& restart = store_.run.rstdir;
        const ReadDeckLine& line = line_of_value(DeckValue::rstdir);
        std::string example;
        // Takes the first run that restarts from the deck's directory as the example. Run k's
        // record has index k, so the loop in check_deck() must have filled the records before.
        // Without such a run the warnings go out with no example.
        for (std::size_t k = 0; k < check_.plan.runs.size(); ++k) {
            if (check_.plan.runs[k].deck_restart()) {
                example = ", so a base run restarts from " + quoted(check_.restart_records[k]);
                break;
            }
        }
        if (restart.trimmed_length() == 0) {
            warn(line.first_input, about(line) + " is blank" + example +
                                       ", in the root directory; write none for no restart");
        } else if (restart.trimmed() != "none" && looks_like_none(restart.trimmed())) {
            warn(line.first_input, "the restart directory " + quoted(restart.trimmed()) +
                                       " is not the word none (lower case, from the first column)" + example +
                                       "; write none for no restart");
        }
    }

    void viscosity() {
        // Warns when no digit but 0 is left in the field: "0" is reported, while "10" passes by
        // its 1. Asterisks pass because written_value() reports those. The unit text is cut off
        // first so that a digit in it cannot count.
        const std::string& shown = check_.shown[static_cast<std::size_t>(DeckValue::visc)];
        // The field before its unit text: a whole number, or asterisks.
        const std::string field = shown.substr(0, shown.rfind(visc_unit));
        if (field.find_first_of("123456789*") != std::string::npos) return;
        warn(line_of_value(DeckValue::visc).first_input,
             "visc " + number_text(store_, DeckValue::visc) + " is written as " + quoted(shown) +
                 " in the GENERAL section, which holds it in whole units of 1e-6");
    }

    // A value too wide for its field is written as asterisks: once per value.
    void written_value(const WrittenValue& written) {
        // The value is marked as written before the early return, so texts and numbers that fit
        // are marked too.
        const auto index = static_cast<std::size_t>(written.value);
        check_.written[index] = true;
        if (!written.numeric || written.text.find('*') == std::string::npos || too_wide_[index]) return;
        too_wide_[index] = true;
        const std::string label = value_label(written.value);
        std::string field = label == written.field ? "" : " (" + std::string(written.field) + ")";
        warn(line_of_value(written.value).first_input,
             label + " " + number_text(store_, written.value) + " is too wide for its field" + field + " in the " +
                 std::string(written.section) + " section and is written as " + quoted(written.text));
    }

private:
    void warn(std::int64_t line, std::string text) { check_.warnings.push_back({line, std::move(text)}); }

    static std::string about(const ReadDeckLine& line) {
        return "deck line " + std::to_string(line.number) + " (" + std::string(line.what) + ")";
    }

    // A deck line can spread over several input lines, so the search is by range with both ends
    // included. An input line outside the ranges is put down to the last deck line.
    const ReadDeckLine& line_of_input(std::int64_t input) const {
        for (const ReadDeckLine& line : check_.lines) {
            if (line.first_input <= input && input <= line.last_input) return line;
        }
        return check_.lines.back();
    }

    const ReadDeckLine& line_of_value(DeckValue value) const {
        for (const ReadDeckLine& line : check_.lines) {
            if (std::find(line.values.begin(), line.values.end(), value) != line.values.end()) return line;
        }
        return check_.lines.back();
    }

    DeckCheck& check_;
    // The deck's values.
    Store& store_;
    // Indexed by DeckValue and kept for the whole check, so a value too wide in every run is
    // reported once.
    std::array<bool, deck_value_count> too_wide_{};
};

// Every deck value as a base run with every component present and no
// conditions (heel 0) holds it: the deck's own values, whichever runs the
// plan has.
void show_deck_values(DeckCheck& check, const Store& deck) {
    constexpr LConst every_component{true, true, true, true, true, true, true};
    PlannedRun every_value;
    every_value.kind = RunKind::base;
    every_value.components = every_component;
    const Store view = make_run_store(deck, every_value, {}, network_names(every_component));
    for (const WrittenValue& written : written_deck_values(view)) {
        std::string& shown = check.shown[static_cast<std::size_t>(written.value)];
        // A value can be written in several places; the first text that is not empty stays.
        if (!shown.empty()) continue;
        shown = written.text;
        // Numbers lose the blanks that pad their field, "  1.5" becoming "1.5", while texts keep
        // theirs. A field of blanks alone becomes empty.
        if (written.numeric) shown.erase(0, shown.find_first_not_of(' '));
    }
    // The record joins the directory to the run's; shown is the directory.
    check.shown[static_cast<std::size_t>(DeckValue::rstdir)] = std::string(deck.run.rstdir.trimmed());
}

}  // namespace

DeckCheck check_deck(const CaseMatrix& matrix, LineInput& input, const LConst& components,
                     const DeckCheckSteps& steps) {
    DeckCheck check;
    check.deck_name = input.name();
    Store& deck = check.deck;
    FreeFormReader reader(input);
    read_setup_deck(deck, reader, components, &check.lines);
    if (steps.deck_read) steps.deck_read();
    check.plan = plan_runs(matrix, deck.lconst);
    check.deck_restart = deck.run.rstdir;
    show_deck_values(check, deck);

    Checker checker(check, deck);
    checker.reading_notes(reader.notes());
    if (steps.look_after_deck) checker.input_after_deck(input);
    checker.viscosity();
    if (!check.plan.components.lhull)
        check.warnings.push_back({0, "the components (--components) have no hull: every run is written without one"});

    // Each run as the writers would see it, written nowhere. The deck values
    // a run writes follow from its settings, and the sail centre from its
    // first condition's heel as well (bit for bit): a run with the settings
    // of the run before writes the same values, looked at once, but for the
    // sail centre of a heel of its own.
    RunSettings looked_at;
    float looked_at_heel = 0.0f;
    bool any = false;
    for (const PlannedRun& run : check.plan.runs) {
        const std::span<const PlannedCondition> conditions = check.plan.conditions(run);
        // A run without conditions gets an empty span: asking first() for one element of it would
        // be undefined.
        const Store store = make_run_store(deck, run, conditions.first(std::min<std::size_t>(conditions.size(), 1)),
                                           check.plan.networks);
        const float heel = first_heel(store);
        // With equal settings and first heels 0, 0 and 10, the first run is looked at in full, the
        // second not at all, and the third for its sail centre alone.
        if (!any || looked_at != store) {
            for (const WrittenValue& written : written_deck_values(store)) checker.written_value(written);
            looked_at = store;
            any = true;
        } else if (std::bit_cast<std::uint32_t>(looked_at_heel) != std::bit_cast<std::uint32_t>(heel)) {
            // Comparing bits tells 0.0 from -0.0, which == calls equal, and lets a NaN match
            // itself.
            checker.written_value(written_sail_centre(store));
        }
        looked_at_heel = heel;
        // Stored for each run, also those not looked at again, so that the records keep the plan's
        // indexes.
        check.restart_records.push_back(restart_record(store.run));
    }
    checker.restart_directory();

    // The sort is stable, so warnings about the same line stay in the order they were found.
    std::stable_sort(check.warnings.begin(), check.warnings.end(),
                     [](const DeckWarning& a, const DeckWarning& b) { return a.line < b.line; });
    return check;
}

}  // namespace casegen
