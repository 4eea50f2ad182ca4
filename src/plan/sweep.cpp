/*
 * Turns the option lists of a sweep into a case matrix. Each list is split into single values and
 * ranges, and ranges are stepped on strings of decimal digits, so that a step such as 0.1 gathers
 * no rounding error. The filled lists are then checked together against the limits of the matrix,
 * the run names and the record's fields, and written out as matrix file text that the ordinary
 * reader takes in. The calls go in that order: read_sweep_list for each option, check_sweep,
 * sweep_matrix_text, read_sweep_matrix. Problems up to the check travel as returned message
 * strings, where an empty string means success.
 */
#include "plan/sweep.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/text.hpp"
#include "input/line_input.hpp"
#include "plan/decimal_number.hpp"
#include "plan/matrix_file.hpp"
#include "plan/run_names.hpp"
#include "plan/run_plan.hpp"
#include "record/write_statement.hpp"

namespace casegen {

namespace {

// Indexed by the numeric value of SweepAxis, so the order here must stay that of the enumerators.
constexpr std::string_view option_names[sweep_axis_count] = {"heel", "speed", "yaw", "dkeel", "drudr",
                                                              "upright-speed"};

std::string option_of(SweepAxis axis) { return "--" + std::string(sweep_option_name(axis)); }

// Whole numbers of any size as decimal digits, most significant first,
// without leading zeros; "" is zero.
namespace digits {

// Without leading zeros the longer number is the larger, so "10" beats "9" on length alone, and
// character order decides only between equal lengths. A leading zero in either argument would make
// the answer wrong.
int compare(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string trimmed(std::string d) {
    // For a string of zeros only, the search finds nothing and the minimum falls back to the whole
    // length, which leaves "", the one form of zero.
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    return d;
}

std::string add(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    // Works from the last digit to the first, so the sum grows backwards and is reversed at the
    // end. The loop runs on while a carry is left: 95 + 7 gives 2, then 0, then the carried 1,
    // which reverses to 102.
    for (std::size_t k = 0; k < std::max(a.size(), b.size()) || carry != 0; ++k) {
        int d = carry;
        if (k < a.size()) d += a[a.size() - 1 - k] - '0';
        if (k < b.size()) d += b[b.size() - 1 - k] - '0';
        sum += static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return trimmed(std::move(sum));
}

// a - b for a >= b.
std::string subtract(const std::string& a, const std::string& b) {
    std::string difference = a;
    int borrow = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const std::size_t at = a.size() - 1 - k;
        // A digit that falls below zero takes ten from the next place: 100 - 1 gives 9, 9 and 0
        // from the right, so "099", trimmed to "99". With a below b the last borrow would be lost,
        // hence the precondition.
        int d = (a[at] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = d < 0 ? 1 : 0;
        difference[at] = static_cast<char>('0' + d + 10 * borrow);
    }
    return trimmed(std::move(difference));
}

// a / b rounded down, for b > 0, by long division.
std::string divide(const std::string& a, const std::string& b) {
    std::string quotient;
    std::string remainder;
    // The remainder is below b before each digit is brought down, so b goes into it at most nine
    // times and q stays a single digit. For 125 / 12 the digits are 0, 1 and 0, which trims to 10.
    // A zero b would never end the inner loop.
    for (char d : a) {
        remainder = trimmed(remainder + d);
        char q = '0';
        while (compare(remainder, b) >= 0) {
            remainder = subtract(remainder, b);
            ++q;
        }
        quotient += q;
    }
    return trimmed(std::move(quotient));
}

// Takes a single digit, 0 to 9. The carry then never exceeds 8 (9 x 9 + 8 = 89), so one character
// is enough for what is left at the end.
std::string multiply(const std::string& a, std::uint32_t digit) {
    std::string product;
    std::uint32_t carry = 0;
    for (std::size_t k = a.size(); k > 0; --k) {
        const std::uint32_t d = static_cast<std::uint32_t>(a[k - 1] - '0') * digit + carry;
        product += static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    if (carry != 0) product += static_cast<char>('0' + carry);
    std::reverse(product.begin(), product.end());
    return trimmed(std::move(product));
}

// Long multiplication from the last digit of b, with a growing by one zero each round: 12 x 34 is
// 48 + 360 = 408. A zero on either side gives "".
std::string multiply(const std::string& a, const std::string& b) {
    std::string product;
    std::string shifted = a;
    for (std::size_t k = b.size(); k > 0; --k) {
        product = add(product, multiply(shifted, static_cast<std::uint32_t>(b[k - 1] - '0')));
        if (!shifted.empty()) shifted += '0';
    }
    return product;
}

// Zero must become "" and not "0", because compare goes by length and would take "0" for more than
// zero.
std::string of(std::uint64_t n) { return n == 0 ? std::string() : std::to_string(n); }

}  // namespace digits

// An exact decimal: the whole number `magnitude` (digits) x 10^exponent,
// negative or not; zero is never negative.
struct ExactDecimal {
    bool negative = false;
    std::string magnitude;
    std::int64_t exponent = 0;
};

// The ranges' numbers may not need more digits than this once brought to
// one exponent: far more than single precision tells apart, and bounded
// work for a mistyped exponent such as 1e-999999.
constexpr std::size_t most_range_digits = 1000;

// A number that read_decimal accepts, exactly: sign, digits, point and
// exponent (which is held to +-10^12, far beyond any number's digits).
ExactDecimal exact_decimal(std::string_view text) {
    // For "-2.50e1" the digits are 250 with exponent -2 from the two decimals; the written
    // exponent makes it -1, and dropping the trailing zero leaves -25 x 10^0. The text is not
    // checked here, so it must have passed read_decimal first.
    ExactDecimal x;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') x.negative = text[i++] == '-';
    bool fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            fraction = true;
        } else {
            x.magnitude += text[i];
            if (fraction) --x.exponent;
        }
    }
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
        std::int64_t e = 0;
        // The cap is applied at every digit, so e * 10 cannot overflow however long the exponent
        // is.
        for (; i < text.size(); ++i) e = std::min<std::int64_t>(e * 10 + (text[i] - '0'), 1'000'000'000'000);
        x.exponent += negative ? -e : e;
    }
    x.magnitude = digits::trimmed(std::move(x.magnitude));
    // Trailing zeros go into the exponent, so that a number has one form and range counts only the
    // digits it really needs: 120 becomes 12 x 10^1.
    while (!x.magnitude.empty() && x.magnitude.back() == '0') {
        x.magnitude.pop_back();
        ++x.exponent;
    }
    // Drops the sign and exponent of a zero, so "-0" and "0e5" are both plain zero.
    if (x.magnitude.empty()) x = ExactDecimal{};
    return x;
}

// The magnitude of x at the exponent e (at most x's own).
std::string aligned(const ExactDecimal& x, std::int64_t e) {
    // Zero has exponent 0, which may lie below e, as in 0:100:10 where e is 1. The difference
    // would then be negative and its cast to a size enormous, so zero returns before it is taken.
    if (x.magnitude.empty()) return {};
    return x.magnitude + std::string(static_cast<std::size_t>(x.exponent - e), '0');
}

// Signed whole numbers at one exponent.
struct Signed {
    bool negative = false;
    std::string magnitude;
};

// Negating zero leaves it non-negative, which keeps zero to one form.
Signed negated(const Signed& a) { return {!a.negative && !a.magnitude.empty(), a.magnitude}; }

// Equal signs add the magnitudes; otherwise the smaller is taken from the larger, whose sign wins,
// as subtract needs its arguments in that order. Equal magnitudes return the default, a zero
// without a sign.
Signed add(const Signed& a, const Signed& b) {
    if (a.negative == b.negative) return {a.negative, digits::add(a.magnitude, b.magnitude)};
    const int order = digits::compare(a.magnitude, b.magnitude);
    if (order == 0) return {};
    if (order > 0) return {a.negative, digits::subtract(a.magnitude, b.magnitude)};
    return {b.negative, digits::subtract(b.magnitude, a.magnitude)};
}

// The plain decimal text of n x 10^e: "-2.5", "0.001", "120".
std::string decimal_text(const Signed& n, std::int64_t e) {
    if (n.magnitude.empty()) return "0";
    std::string text;
    if (e >= 0) {
        text = n.magnitude + std::string(static_cast<std::size_t>(e), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-e);
        std::string m = n.magnitude;
        // Pads so that at least one digit stands before the point: 1 x 10^-3 becomes "0001" and
        // then "0.001".
        if (m.size() <= decimals) m.insert(0, decimals - m.size() + 1, '0');
        text = m.substr(0, m.size() - decimals) + "." + m.substr(m.size() - decimals);
        // Shortens "2.50" to "2.5" and "2.0" to "2.". The point itself stops the search, so zeros
        // of the whole part are not touched, and a point left at the end is removed next.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return (n.negative ? "-" : "") + text;
}

bool over(const std::string& count, std::uint64_t most) { return digits::compare(count, digits::of(most)) > 0; }

// A count for a message: in full up to 20 digits, else its power of ten.
std::string shown_count(const std::string& count) {
    if (count.size() <= 20) return count;
    // A number of 21 digits is at least 10^20, so the power is one less than the length.
    return "at least 10^" + std::to_string(count.size() - 1);
}

// Reads one option's text into the list it refers to. The first problem found is kept in error_
// and ends the reading; the list may then be partly filled. Each item is counted before its values
// are added, because add_value uses the count to tell whether values are still kept.
class ListReader {
public:
    ListReader(SweepAxis axis, SweepList& list) : option_(option_of(axis)), list_(list) {}

    std::string read(std::string_view text) {
        list_ = SweepList{};
        list_.text = std::string(text);
        std::string_view rest = text;
        while (error_.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = trim_blanks(rest.substr(0, comma));
            // Also catches an empty text and a comma at either end, since what stands before or
            // after such a comma is an empty item.
            if (item.empty()) {
                fail("empty item in " + quoted(text));
            } else if (item.find(':') != std::string_view::npos) {
                range(item);
            } else if (const std::optional<float> value = number(item)) {
                count(digits::of(1));
                add_value(std::string(item), *value);
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return error_;
    }

private:
    void fail(const std::string& problem) {
        // Only the first problem is kept, so a later one cannot replace the message that names the
        // cause.
        if (error_.empty()) error_ = "option " + option_ + ": " + problem;
    }

    // A number as a matrix file reads it.
    std::optional<float> number(std::string_view text) {
        float value = 0.0f;
        switch (read_decimal(text, value)) {
        case DecimalRead::ok: return value;
        case DecimalRead::not_a_number: fail(quoted(text) + " is not a number"); break;
        case DecimalRead::too_large: fail(quoted(text) + " is too large for single precision"); break;
        }
        return std::nullopt;
    }

    // FIRST, FIRST + STEP, ... up to the last value not past LAST, each
    // computed exactly and then read from its text as a matrix file reads it.
    void range(std::string_view item) {
        std::string_view parts[3];
        std::string_view rest = item;
        std::size_t colons = 0;
        // Stops at the part that no colon follows, so colons is 2 for exactly three parts. "1:2"
        // leaves it at 1, and a fourth part lets the loop run out at 3; both are refused.
        for (; colons < 3; ++colons) {
            const std::size_t colon = rest.find(':');
            parts[colons] = trim_blanks(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        if (colons != 2) return fail(quoted(item) + " is not a range FIRST:LAST:STEP");
        // Makes sure that read_decimal accepts all three parts, which exact_decimal relies on;
        // number has already recorded the problem when one fails.
        for (std::string_view part : parts)
            if (!number(part)) return;
        const ExactDecimal first = exact_decimal(parts[0]);
        const ExactDecimal last = exact_decimal(parts[1]);
        const ExactDecimal step = exact_decimal(parts[2]);
        // A zero step would make the division below endless, and a negative one could not climb
        // from FIRST to LAST.
        if (step.magnitude.empty() || step.negative) return fail("range " + quoted(item) + " needs a step above 0");
        // One exponent for all three: the lowest of those that are not zero.
        std::int64_t e = step.exponent;
        // One above the highest decimal place in use, so top - e is the number of digits that the
        // widest of the three needs. For 0:1:0.25 the step is 25 x 10^-2 and LAST is 1 x 10^0: e
        // is -2, top is 1, and three digits are enough. This is tested before aligned builds
        // strings of that length.
        std::int64_t top = step.exponent + static_cast<std::int64_t>(step.magnitude.size());
        for (const ExactDecimal* x : {&first, &last}) {
            if (x->magnitude.empty()) continue;
            e = std::min(e, x->exponent);
            top = std::max(top, x->exponent + static_cast<std::int64_t>(x->magnitude.size()));
        }
        if (top - e > static_cast<std::int64_t>(most_range_digits))
            return fail("range " + quoted(item) + " needs more than " + std::to_string(most_range_digits) +
                        " digits to step exactly");
        const Signed lowest{first.negative, aligned(first, e)};
        // LAST minus FIRST in units of 10^e. For -5:5:2.5 the unit is 0.1, so FIRST is -50, LAST
        // is 50 and the span is 100.
        const Signed span = add({last.negative, aligned(last, e)}, negated(lowest));
        if (span.negative) return fail("range " + quoted(item) + " runs down: FIRST is above LAST");
        const Signed stride{false, aligned(step, e)};
        // Whole steps that fit into the span, plus one for FIRST itself: 100 / 25 + 1 = 5 values
        // for -5:5:2.5. For 0:1:0.3 it is 10 / 3 rounded down, plus one, so the range ends at 0.9.
        // With FIRST equal to LAST it gives one value.
        const std::string values = digits::add(digits::divide(span.magnitude, stride.magnitude), digits::of(1));
        count(values);
        // Must stand before the loop: past this point the count is at most most_sweep_values, so
        // it fits the integer that stoul returns and the loop is short.
        if (over(list_.count, most_sweep_values)) return;
        Signed value = lowest;
        for (std::size_t k = std::stoul(values); k > 0 && error_.empty(); --k) {
            const std::string text = decimal_text(value, e);
            if (const std::optional<float> read = number(text)) add_value(text, *read);
            // Steps the exact number, not the float read from it, so the rounding to single
            // precision never carries over into the next value.
            value = add(value, stride);
        }
    }

    // Counts an item's values into the list's; a list that gives too many
    // keeps its count only.
    void count(const std::string& values) {
        // The count only grows, so once it is past the limit, the values stay cleared and
        // add_value keeps refusing more. Checks on how many values a list gives must therefore use
        // the count, not the size of values.
        list_.count = digits::add(list_.count, values);
        if (over(list_.count, most_sweep_values)) list_.values.clear();
    }

    void add_value(std::string text, float value) {
        if (over(list_.count, most_sweep_values)) return;
        for (const SweepValue& earlier : list_.values) {
            // Compares the floats, not the texts, so 0.1 and 0.10 clash, and so do two decimals
            // too close for single precision to tell apart. The message then shows both texts.
            if (!(earlier.value == value)) continue;
            error_ = option_ + " gives " + earlier.text + " twice" +
                     (earlier.text == text ? "" : ": " + earlier.text + " and " + text + " read as one value");
            return;
        }
        list_.values.push_back({std::move(text), value});
    }

    std::string option_;
    SweepList& list_;
    std::string error_;
};

// The values of an axis: those given, or the one value 0 for an angle or
// heel left out.
std::vector<SweepValue> values_of(const Sweep& sweep, SweepAxis axis) {
    // The speeds have no default: a list left out stays empty and yields no conditions or upright
    // runs.
    const SweepList& list = sweep[axis];
    if (list.given() || axis == SweepAxis::speed || axis == SweepAxis::upright_speed) return list.values;
    return {{"0", 0.0f}};
}

// Checks the lists against each other and against the limits, and returns the first problem found.
// It only reads the sweep and the record, which must both outlive it.
class SweepCheck {
public:
    SweepCheck(const Sweep& sweep, const RecordTemplate& condition_record)
        : sweep_(sweep), condition_record_(condition_record) {}

    std::string check() {
        // The upright speeds are not among these axes, so a sweep of upright runs alone passes
        // without --speed.
        for (SweepAxis axis : {SweepAxis::heel, SweepAxis::yaw, SweepAxis::dkeel, SweepAxis::drudr}) {
            if (sweep_[axis].given() && !sweep_[SweepAxis::speed].given())
                return option_of(axis) + " needs --speed: the speeds are every set's conditions";
        }
        // Comes before the checks that walk through values, because a list with too many has a
        // count but no values, and those checks would find nothing to refuse.
        if (std::string e = limits(); !e.empty()) return e;
        if (std::string e = heels(); !e.empty()) return e;
        for (SweepAxis axis : {SweepAxis::speed, SweepAxis::upright_speed})
            if (std::string e = speeds(axis); !e.empty()) return e;
        for (SweepAxis axis : {SweepAxis::yaw, SweepAxis::dkeel, SweepAxis::drudr})
            for (const SweepValue& v : values_of(sweep_, axis))
                if (std::string e = fits_field(axis, v.text, v.value, false); !e.empty()) return e;
        return {};
    }

private:
    std::string limits() const {
        const std::string& speeds = sweep_[SweepAxis::speed].count;
        if (over(speeds, CaseMatrix::maxcond))
            return "--speed gives " + shown_count(speeds) + " conditions per set; a set holds at most " +
                   std::to_string(CaseMatrix::maxcond);
        const std::string& upright = sweep_[SweepAxis::upright_speed].count;
        if (over(upright, CaseMatrix::maxcond))
            return "--upright-speed gives " + shown_count(upright) + " upright speeds; the upright run holds at most " +
                   std::to_string(CaseMatrix::maxcond);
        const std::string& heels = sweep_[SweepAxis::heel].count;
        if (over(heels, CaseMatrix::maxgroup))
            return "--heel gives " + shown_count(heels) + " groups; a case matrix holds at most " +
                   std::to_string(CaseMatrix::maxgroup);
        // A group's sets are every combination of the angles: the product
        // of the options that give more than one value.
        std::vector<std::string> options;
        std::string sets = digits::of(1);
        std::string factors;
        for (SweepAxis axis : {SweepAxis::yaw, SweepAxis::dkeel, SweepAxis::drudr}) {
            const std::string& n = sweep_[axis].count;
            // An option with one value, or one left out, does not change the product and is not
            // blamed in the message.
            if (!over(n, 1)) continue;
            options.push_back(option_of(axis));
            // Multiplied as digit strings, since the product of three huge counts could overflow
            // an integer. Yaw with 5 values and dkeel with 30 give 150 sets, shown with the
            // factors "5 x 30".
            sets = digits::multiply(sets, n);
            factors += (factors.empty() ? "" : " x ") + shown_count(n);
        }
        if (!over(sets, CaseMatrix::maxset)) return {};
        // An excess means that the product is above its starting value of 1, so at least one
        // option has been collected.
        std::string named = options[0];
        for (std::size_t k = 1; k < options.size(); ++k)
            named += (k + 1 == options.size() ? " and " : ", ") + options[k];
        return named + (options.size() == 1 ? " gives " : " give ") + shown_count(sets) + " sets per group" +
               (options.size() == 1 ? "" : " (" + factors + ")") + "; a group holds at most " +
               std::to_string(CaseMatrix::maxset);
    }

    std::string heels() const {
        const std::vector<SweepValue> heels = values_of(sweep_, SweepAxis::heel);
        for (std::size_t k = 0; k < heels.size(); ++k) {
            const SweepValue& h = heels[k];
            // Tested before the tags are compared, so heel_degrees is asked only about heels that
            // fit a tag.
            if (!heel_tag_fits(h.value))
                return "--heel gives " + h.text +
                       "; run names hold heels from 0 to 99 degrees, to the nearest whole degree";
            // Different heels can round to one tag, as 10.2 and 10.4 both do at whole degrees, so
            // being distinct floats is not enough here.
            for (std::size_t j = 0; j < k; ++j)
                if (heel_degrees(heels[j].value) == heel_degrees(h.value))
                    return "--heel gives " + heels[j].text + " and " + h.text + ", both with heel tag " +
                           heel_tag(h.value) + ": their runs would have one name";
            if (std::string e = fits_field(SweepAxis::heel, h.text, h.value, false); !e.empty()) return e;
        }
        return {};
    }

    std::string speeds(SweepAxis axis) const {
        // Each of the two speed lists is compared only with itself, so a speed may stand in both
        // --speed and --upright-speed.
        const std::vector<SweepValue>& speeds = sweep_[axis].values;
        for (std::size_t k = 0; k < speeds.size(); ++k) {
            const SweepValue& s = speeds[k];
            if (!speed_tag_fits(s.value))
                return option_of(axis) + " gives " + s.text +
                       "; run names hold speeds from 0 to 99.9 knots, to the nearest tenth of a knot";
            for (std::size_t j = 0; j < k; ++j)
                if (speed_tenths(speeds[j].value) == speed_tenths(s.value))
                    return option_of(axis) + " gives " + speeds[j].text + " and " + s.text +
                           ", both with speed tag " + speed_tag(s.value) + ": their conditions would have one name";
            // The record holds metres per second, so the width is tested on the converted speed,
            // while the message quotes the knots as given.
            if (std::string e = fits_field(axis, s.text, metres_per_second(s.value), true); !e.empty()) return e;
        }
        return {};
    }

    // The condition record's item of an axis.
    static int record_item(SweepAxis axis) {
        // Positions count from 0 and follow the first five items of the condition record. Both
        // kinds of speed share the first.
        switch (axis) {
        case SweepAxis::speed:
        case SweepAxis::upright_speed: return 0;
        case SweepAxis::heel: return 1;
        case SweepAxis::yaw: return 2;
        case SweepAxis::dkeel: return 3;
        case SweepAxis::drudr: return 4;
        }
        return 0;
    }

    // The case input file would show a value too wide for its field as
    // asterisks, which a matrix file refuses.
    std::string fits_field(SweepAxis axis, const std::string& text, float value, bool speed) const {
        const int item = record_item(axis);
        // Tests the number in the record's own field, so a change of the template's widths changes
        // what is accepted here.
        if (number_fits(number_field(condition_record_, item), value)) return {};
        return option_of(axis) + " gives " + text +
               ": too wide for its field in the case input file, which would hold " +
               (speed ? "its metres per second as \"" : "it as \"") + render_item(condition_record_, item, value) +
               "\"";
    }

    const Sweep& sweep_;
    const RecordTemplate& condition_record_;
};

// Copies the characters into out before it returns, so the views may point to temporaries of the
// calling expression.
void append_row(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += ',';
        out += field;
        first = false;
    }
    out += '\n';
}

}  // namespace

std::string_view sweep_option_name(SweepAxis axis) { return option_names[static_cast<std::size_t>(axis)]; }

bool Sweep::given() const {
    return std::any_of(lists.begin(), lists.end(), [](const SweepList& list) { return list.given(); });
}

std::string read_sweep_list(SweepAxis axis, std::string_view text, SweepList& list) {
    return ListReader(axis, list).read(text);
}

std::string check_sweep(const Sweep& sweep, const RecordTemplate& condition_record) {
    return SweepCheck(sweep, condition_record).check();
}

std::string sweep_matrix_text(const Sweep& sweep) {
    std::string out = "heel,set,speed,yaw,dkeel,drudr\n";
    // Upright rows leave every field but the heel and the speed empty.
    for (const SweepValue& s : sweep[SweepAxis::upright_speed].values)
        append_row(out, {"upright", "", shortest_decimal(s.value), "", "", ""});
    const std::vector<SweepValue> speeds = values_of(sweep, SweepAxis::speed);
    // Without speeds there are no sets; check_sweep has made sure that no angle or heel was given
    // in that case.
    if (speeds.empty()) return out;
    std::vector<std::string> speed_texts;
    // Formatted once up front, since the same speeds are repeated in every set.
    for (const SweepValue& s : speeds) speed_texts.push_back(shortest_decimal(s.value));
    const std::vector<SweepValue> yaws = values_of(sweep, SweepAxis::yaw);
    const std::vector<SweepValue> dkeels = values_of(sweep, SweepAxis::dkeel);
    const std::vector<SweepValue> drudrs = values_of(sweep, SweepAxis::drudr);
    for (const SweepValue& heel : values_of(sweep, SweepAxis::heel)) {
        const std::string h = shortest_decimal(heel.value);
        // Set numbers start again at 1 for each heel. Two heels, three yaws and four speeds make
        // 24 rows, with sets 1 to 3 under each heel.
        std::int32_t set = 0;
        for (const SweepValue& yaw : yaws) {
            const std::string y = shortest_decimal(yaw.value);
            for (const SweepValue& dkeel : dkeels) {
                const std::string k = shortest_decimal(dkeel.value);
                for (const SweepValue& drudr : drudrs) {
                    const std::string r = shortest_decimal(drudr.value);
                    const std::string s = std::to_string(++set);
                    // One row for each condition, so the rows of a set stand together and differ
                    // only in speed.
                    for (const std::string& speed : speed_texts) append_row(out, {h, s, speed, y, k, r});
                }
            }
        }
    }
    return out;
}

bool is_large_matrix_text(const std::string& text) { return text.size() >= (std::size_t{1} << 20); }

void read_sweep_matrix(const std::string& text, CaseMatrix& matrix, const RecordTemplate& condition_record) {
    // The text takes the place of a file, and the second argument is the name that messages give
    // it.
    LineInput input = LineInput::from_text(text, "the sweep's case matrix");
    read_matrix_file(input, matrix, condition_record,
                     is_large_matrix_text(text) ? MatrixFileSize::large : MatrixFileSize::small);
}

std::string sweep_description(const Sweep& sweep) {
    std::string out = "sweep";
    // Goes by the order of the axes, not that of the command line, and repeats each list as it was
    // typed: ranges are not expanded.
    for (std::size_t k = 0; k < sweep_axis_count; ++k) {
        if (!sweep.lists[k].given()) continue;
        out += " --" + std::string(option_names[k]) + "=" + sweep.lists[k].text;
    }
    return out;
}

}  // namespace casegen
