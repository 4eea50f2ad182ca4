// Fuzz target for the record engine: the input's first line is a record
// template, the rest supplies the items. A template is either refused with a
// reason, or rendered without any sanitizer report into exactly the records
// the walk rules give: each as long as its last written column, every field
// in its place and as wide as its descriptor, blanks elsewhere, each field's
// text of the shape its descriptor prescribes and standing for its value.
// An item of the wrong kind for its descriptor must end in InternalError.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/edit_output.hpp"
#include "base/failure.hpp"
#include "record/record_template.hpp"
#include "record/write_statement.hpp"

namespace {

using casegen::Descriptor;
using casegen::EditKind;
using casegen::Item;

// The abort is how a broken rule reaches the fuzzing engine, which reports the crash and keeps the
// input. The detail is printed with an explicit length because a string_view need not end in a
// null byte.
[[noreturn]] void violated(const char* what, std::string_view detail) {
    std::fprintf(stderr, "record_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// Where the walk puts one item: its record, first column and width, and the
// descriptor with the scale factor in force.
struct Placement {
    // Index of the record, counted from 0, into both record_lengths and starts.
    std::size_t record = 0;
    // Offset from 0 within the record, not within the whole output; the start of the record is
    // added once the lengths have been verified.
    std::size_t column = 0;
    std::size_t width = 0;
    Descriptor descriptor;
    std::int32_t scale = 0;
    bool writes = true;  // an empty text writes no column
};

// Skip and scale would also come out as text here, but the walk handles both before it asks, so
// the answer matters only for descriptors that take an item.
Item::Kind kind_for(EditKind kind) {
    if (kind == EditKind::integer) return Item::Kind::integer;
    if (kind == EditKind::fixed || kind == EditKind::exponent) return Item::Kind::real;
    return Item::Kind::text;
}

bool all_of(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// An empty string passes, which lets a number without digits before its point through; callers
// compare the digit counts separately.
bool is_digits(std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The field without its leading blanks and sign; whether it had a sign.
std::string_view unsigned_text(std::string_view field, bool& minus, std::string_view whole) {
    // An all-blank field gives an empty text and leaves minus as the caller set it, so callers
    // start it at false.
    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    field.remove_prefix(start);
    minus = field.front() == '-';
    if (minus) field.remove_prefix(1);
    if (field.empty()) violated("a field that is only a sign", whole);
    return field;
}

// "-" exactly when the value is negative and a digit shown is not 0.
void check_sign(std::string_view field, std::string_view digits, bool minus, float value) {
    // A value rounded to zero must lose its sign: -0.04 with one decimal has to show 0.0 without a
    // minus. Negative zero is not below 0.0f, so it must show none either.
    bool nonzero = digits.find_first_of("123456789") != std::string_view::npos;
    if (minus != (value < 0.0f && nonzero)) violated("a sign that does not follow the value", field);
}

void check_integer(std::string_view field, const Descriptor& d, std::int32_t value) {
    // Widened before negation, since the magnitude of -2147483648 does not fit in 32 bits.
    std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    // Zero counts as having no digits of its own, so with a minimum of 0 digits the expected field
    // is all blanks.
    std::size_t digits = magnitude == 0 ? 0 : std::to_string(magnitude).size();
    // The columns the value needs are its sign plus its digits, padded with zeros to the minimum.
    // For -42 with a minimum of 3 that is 1 + 3 = 4: a width of 4 must show -042, and a width of 3
    // must be asterisks.
    std::size_t needed = (value < 0 ? 1 : 0) + std::max<std::size_t>(digits, static_cast<std::size_t>(d.digits));
    if (all_of(field, '*')) {
        if (needed <= field.size()) violated("asterisks for an integer that fits", field);
        return;
    }
    bool minus = false;
    std::string_view text = unsigned_text(field, minus, field);
    if (text.size() != std::max<std::size_t>(digits, static_cast<std::size_t>(d.digits)) ||
        !is_digits(text) || minus != (value < 0))
        violated("integer field of the wrong shape", field);
    // Base 10 is given explicitly so that padding zeros are not taken for an octal prefix.
    std::int64_t read = text.empty() ? 0 : std::strtoll(std::string(text).c_str(), nullptr, 10);
    if ((minus ? -read : read) != value) violated("integer field of another value", field);
}

void check_fixed(std::string_view field, const Descriptor& d, float value) {
    // Asterisks are accepted for finite and non-finite values alike; the checks below apply to a
    // field that shows a number.
    if (all_of(field, '*')) return;
    if (!std::isfinite(value)) violated("a fixed field for a value that is not finite", field);
    bool minus = false;
    std::string_view text = unsigned_text(field, minus, field);
    std::size_t point = text.find('.');
    if (point == std::string_view::npos || !is_digits(text.substr(0, point)) ||
        text.size() - point - 1 != static_cast<std::size_t>(d.digits) || !is_digits(text.substr(point + 1)))
        violated("fixed field of the wrong shape", field);
    check_sign(field, text, minus, value);
    // Off by at most half a unit of the last decimal (and the first
    // rounding stage at 16 significant digits).
    double read = std::strtod(std::string(field).c_str(), nullptr);
    double v = static_cast<double>(value);
    if (std::fabs(read - v) > 0.5000001 * std::pow(10.0, -d.digits) + std::fabs(v) * 1e-14)
        violated("fixed field of another value", field);
}

void check_exponent(std::string_view field, const Descriptor& d, std::int32_t scale, float value) {
    if (all_of(field, '*')) return;
    if (!std::isfinite(value)) violated("an exponent field for a value that is not finite", field);
    bool minus = false;
    std::string_view text = unsigned_text(field, minus, field);
    std::size_t point = text.find('.');
    std::size_t letter = text.find('E');
    // A positive scale factor puts that many digits before the point and takes all but one of them
    // from the fraction. With 4 digits, scale 1 gives 1 and 4, as in 1.2346E+01 for 12.346, and
    // scale 2 gives 2 and 3. Otherwise the fraction has all the digits and at most a single 0
    // stands before the point.
    std::size_t whole_digits = scale > 0 ? static_cast<std::size_t>(scale) : 0;
    std::size_t fraction_digits = static_cast<std::size_t>(scale > 0 ? d.digits - scale + 1 : d.digits);
    // The order of these tests matters: the positions are unsigned, so both must be found, with
    // the letter after the point, before they are subtracted or used to cut the text.
    if (point == std::string_view::npos || letter == std::string_view::npos || letter < point ||
        !is_digits(text.substr(0, point)) ||
        (scale > 0 ? point != whole_digits : text.substr(0, point) != "" && text.substr(0, point) != "0") ||
        letter - point - 1 != fraction_digits ||
        !is_digits(text.substr(point + 1, letter - point - 1)) || letter + 2 > text.size() ||
        (text[letter + 1] != '+' && text[letter + 1] != '-') ||
        text.size() - letter - 2 != static_cast<std::size_t>(d.exp_digits) ||
        !is_digits(text.substr(letter + 2)))
        violated("exponent field of the wrong shape", field);
    check_sign(field, text.substr(0, letter), minus, value);
    // Relative error of the mantissa's rounding (at most 8 significant
    // digits, rounded twice).
    std::int32_t shown = std::min<std::int32_t>(scale > 0 ? d.digits + 1 : d.digits, 8);
    if (shown < 1) return;
    std::string number(field);
    number[number.find('E')] = 'e';
    double read = std::strtod(number.c_str(), nullptr);
    double v = static_cast<double>(value);
    if (std::fabs(read - v) > std::fabs(v) * std::pow(10.0, 1 - shown))
        violated("exponent field of another value", field);
}

void check_text(std::string_view field, std::string_view text, std::string_view whole) {
    // A text at least as long as the field is cut to its leftmost characters, a shorter one is set
    // to the right. In 5 columns abcdefg becomes abcde, and abc gets two blanks in front.
    std::string expected = text.size() >= field.size()
                               ? std::string(text.substr(0, field.size()))
                               : std::string(field.size() - text.size(), ' ') + std::string(text);
    if (field != expected) violated("text field that is not its item", whole);
}

}  // namespace

// Works out the expected layout with a walk of its own while it draws the items, then renders them
// and compares. The output is first split by the predicted lengths, because the field positions
// mean nothing until those hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string_view text = input.substr(0, line_end);
    const std::string_view rest = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    const std::optional<casegen::RecordTemplate> parsed = casegen::RecordTemplate::parse(text);
    // Asked for accepted templates too, so that the parser and the function that explains refusals
    // are held to the same verdict.
    const std::string reason = casegen::template_error_message(text);
    if (!parsed) {
        if (reason.empty()) violated("a template refused without a reason", text);
        return 0;
    }
    if (!reason.empty()) violated("a reason given for a template that parses", reason);
    const casegen::RecordTemplate& tmpl = *parsed;

    // Every descriptor within what the emitters hold (the scale factors are
    // checked where the walk meets them).
    for (int i = 0; i < tmpl.size(); ++i) {
        const Descriptor& d = tmpl[i];
        if (d.kind == EditKind::scale) continue;
        bool bounded = d.width <= casegen::max_field_width && (d.width >= 1 || d.kind == EditKind::text) &&
                       d.digits >= 0 && d.digits <= d.width &&
                       (d.kind != EditKind::exponent ||
                        (d.exp_digits >= 1 && d.exp_digits <= casegen::max_field_width));
        if (!bounded) violated("a descriptor beyond the emitters' limits", text);
    }

    // The items, mostly of the kind their descriptor takes.
    FuzzedDataProvider values(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    const std::size_t count = values.ConsumeIntegralInRange<std::size_t>(0, 64);
    std::vector<std::string> texts;
    // The items hold views into these strings. Growing the vector would move them and could leave
    // the views of short strings dangling, so room is made for the most texts there can be, one an
    // item.
    texts.reserve(count);
    std::vector<Item> items;
    std::vector<Placement> placements;
    // One record exists from the start, so even without items a single empty line is expected.
    std::vector<std::size_t> record_lengths{0};
    bool mismatched = false;
    {
        std::size_t pos = 0;
        std::int32_t scale = 0;
        int next = 0;
        for (std::size_t n = 0; n < count; ++n) {
            // Runs until a descriptor takes the item, so it relies on parse accepting no template
            // that lacks such a descriptor.
            while (true) {
                // The template starts over only when another item is waiting, so items that end
                // exactly with the template add no empty record. The scale factor is not reset
                // here and carries into the next record.
                if (next == tmpl.size()) {
                    record_lengths.push_back(0);
                    pos = 0;
                    next = 0;
                }
                const Descriptor& d = tmpl[next++];
                if (d.kind == EditKind::skip) {
                    // A skip moves the position but not the record's length, so skipped columns
                    // count only if a later field is written.
                    pos += static_cast<std::size_t>(d.width);
                } else if (d.kind == EditKind::scale) {
                    scale = d.width;
                } else {
                    Item::Kind kind = kind_for(d.kind);
                    // About one item in 32 gets a random kind, which may still be the right one;
                    // hence the comparison afterwards.
                    if (values.ConsumeIntegralInRange<int>(0, 31) == 0)
                        kind = static_cast<Item::Kind>(values.ConsumeIntegralInRange<int>(0, 2));
                    mismatched = mismatched || kind != kind_for(d.kind);
                    if (kind == Item::Kind::integer) {
                        items.emplace_back(values.ConsumeIntegral<std::int32_t>());
                    } else if (kind == Item::Kind::real) {
                        items.emplace_back(std::bit_cast<float>(values.ConsumeIntegral<std::uint32_t>()));
                    } else {
                        texts.push_back(values.ConsumeRandomLengthString(300));
                        items.emplace_back(std::string_view(texts.back()));
                    }
                    Placement p;
                    p.record = record_lengths.size() - 1;
                    p.column = pos;
                    // A text descriptor of width 0 is as wide as its item.
                    p.width = d.kind == EditKind::text && d.width == 0 && kind == Item::Kind::text
                                  ? items.back().text.size()
                                  : static_cast<std::size_t>(d.width);
                    p.descriptor = d;
                    p.scale = scale;
                    // This bound also keeps the fraction length in check_exponent from going below
                    // zero: with 4 digits, scale 5 leaves 0 and scale 6 would leave -1.
                    if (d.kind == EditKind::exponent && (scale > d.digits + 1 || scale + d.digits == 0))
                        violated("an E field met with a scale factor it cannot take", text);
                    p.writes = !(kind == Item::Kind::text && items.back().text.empty());
                    pos += p.width;
                    // An empty text still moves the position by its field's width but leaves the
                    // length alone, so at a record's end it adds no blanks.
                    if (p.writes) record_lengths.back() = pos;
                    placements.push_back(p);
                    break;
                }
            }
        }
    }

    std::string out;
    try {
        casegen::render_records(out, tmpl, items);
    } catch (const casegen::InternalError& error) {
        // With a mismatched item this error is the required outcome, and there is no output to
        // check.
        if (!mismatched) violated("internal error for items that suit their descriptors", error.what());
        return 0;
    }
    if (mismatched) violated("an item of the wrong kind rendered", text);

    // The records: each exactly as long as its last written column.
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    std::string covered(out.size(), 0);  // 1 in a field, 2 on a record's end
    for (std::size_t length : record_lengths) {
        starts.push_back(at);
        at += length;
        // The bound is tested first, so output that is too short is reported rather than read past
        // its end.
        if (at >= out.size() || out[at] != '\n') violated("a record of the wrong length", text);
        covered[at++] = 2;
    }
    if (at != out.size()) violated("more output than records", text);

    // The fields, and blanks wherever no field was written.
    for (std::size_t n = 0; n < items.size(); ++n) {
        const Placement& p = placements[n];
        if (!p.writes) continue;
        std::size_t begin = starts[p.record] + p.column;
        std::string_view field = std::string_view(out).substr(begin, p.width);
        // Replaces as many marks as it removes, so the map stays aligned with the output.
        covered.replace(begin, p.width, p.width, 1);
        const Item& item = items[n];
        switch (p.descriptor.kind) {
        case EditKind::integer: check_integer(field, p.descriptor, item.integer); break;
        case EditKind::fixed: check_fixed(field, p.descriptor, item.real); break;
        case EditKind::exponent: check_exponent(field, p.descriptor, p.scale, item.real); break;
        case EditKind::text: check_text(field, item.text, text); break;
        case EditKind::skip:
        case EditKind::scale: break;
        }
    }
    // What is left unmarked are skipped columns and the fields of empty texts that lie before a
    // later written field.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (covered[i] == 0 && out[i] != ' ') violated("a column no field wrote is not blank", text);
    return 0;
}
