// Record templates in the edit-descriptor notation, such as "(7i10)" or
// "(a4,6x,2i5,4f10.5)". A template is parsed once into a flat list of
// descriptors (repeat counts expanded). Templates written in the program's
// own source are parsed at compile time, so a malformed one does not build.
//
// The parser also keeps every number within what the emitters can hold
// (edit_output.hpp): a template it accepts cannot make them overrun.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "record/edit_output.hpp"

namespace casegen {

enum class EditKind : std::uint8_t {
    integer,   // Iw, Iw.m
    fixed,     // Fw.d
    exponent,  // Ew.d, Ew.dEe
    text,      // A, Aw (width 0 means "as long as the item")
    skip,      // nX
    scale,     // kP
};

struct Descriptor {
    EditKind kind = EditKind::skip;
    std::int32_t width = 0;     // w; for nX the count n; for kP the factor k
    std::int32_t digits = 0;    // m of Iw.m (1 when absent), d of Fw.d / Ew.d
    std::int32_t exp_digits = 2;  // e of Ew.dEe

    constexpr bool takes_item() const {
        return kind != EditKind::skip && kind != EditKind::scale;
    }
};

inline constexpr int max_descriptors = 24;

// Why a template is malformed. The names double as the compiler's message
// for a malformed literal, so they say what is wrong.
enum class TemplateError : std::uint8_t {
    none,
    not_in_parentheses,
    descriptor_expected,
    unknown_descriptor,
    comma_expected,
    repeat_count_zero,
    field_width_expected,
    field_width_zero,
    field_width_above_255,
    decimals_expected,
    digit_count_expected,
    digit_count_above_field_width,
    exponent_digits_zero,
    skip_count_expected,
    skip_count_zero,
    skip_count_above_255,
    scale_factor_expected,
    scale_factor_above_decimals,
    exponent_field_without_digits,
    too_many_descriptors,
    no_data_descriptor,
};
inline constexpr std::size_t template_error_kinds =
    static_cast<std::size_t>(TemplateError::no_data_descriptor) + 1;

static_assert(max_field_width == 255, "the names and texts of the limit errors say 255");

struct ParsedTemplate {
    std::array<Descriptor, max_descriptors> items{};
    int count = 0;
    TemplateError error = TemplateError::none;
    // The text the error points at, as offsets into the template: the whole
    // descriptor, or an empty span at the place where one was expected.
    std::size_t error_begin = 0;
    std::size_t error_end = 0;
};

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Any number above every limit of the notation reads as this, so that no
// run of digits can overflow.
inline constexpr std::int32_t number_above_limits = max_field_width + 1;

// Reads an unsigned decimal number at s[pos]; -1 when there is none.
constexpr std::int32_t read_number(std::string_view s, std::size_t& pos) {
    if (pos >= s.size() || !is_digit(s[pos])) return -1;
    std::int32_t v = 0;
    while (pos < s.size() && is_digit(s[pos])) {
        if (v < number_above_limits) v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    return v < number_above_limits ? v : number_above_limits;
}

// Whether an E field of d decimals can run with scale factor k: with k = 0
// its mantissa needs a digit, with k > 0 the point must fall within the
// d + 1 digits.
constexpr TemplateError scale_error(std::int32_t k, std::int32_t d) {
    if (k == 0 && d == 0) return TemplateError::exponent_field_without_digits;
    if (k > d + 1) return TemplateError::scale_factor_above_decimals;
    return TemplateError::none;
}

}  // namespace detail

// The one parser, shared by the compile-time and the run-time path.
constexpr ParsedTemplate parse_template(std::string_view s) {
    ParsedTemplate out;
    std::size_t begin = 0;  // where the current descriptor starts in s
    // Points the error at the current descriptor: up to the next comma, or
    // up to `end` when given (a kP ends at its letter).
    auto fail = [&](TemplateError e, std::size_t end = 0) {
        if (end == 0) {
            end = begin;
            while (end + 1 < s.size() && s[end] != ',') ++end;
        }
        out.error = e;
        out.error_begin = begin;
        out.error_end = end;
        out.count = 0;
        return out;
    };
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') {
        out.error = TemplateError::not_in_parentheses;
        out.error_end = s.size();
        return out;
    }
    const std::string_view body = s.substr(1, s.size() - 2);
    std::size_t pos = 0;
    bool any_data = false;
    // An E field runs with the scale factor of the nearest kP before it; one
    // with none before it runs with 0 in the first record and, once the
    // template restarts, with the last kP of the template.
    bool scale_seen = false;
    std::int32_t scale = 0;
    std::size_t last_scale_begin = 0;
    std::size_t last_scale_end = 0;
    std::int32_t fewest_decimals_before_any_scale = max_field_width;
    while (true) {
        begin = pos + 1;
        if (pos >= body.size() || body[pos] == ',') {
            out = fail(TemplateError::descriptor_expected);
            out.error_end = out.error_begin;
            return out;
        }
        std::int32_t repeat = detail::read_number(body, pos);
        if (pos >= body.size()) return fail(TemplateError::unknown_descriptor);
        char letter = body[pos++];
        Descriptor d;
        switch (letter) {
        case 'x':
            if (repeat < 0) return fail(TemplateError::skip_count_expected);
            if (repeat == 0) return fail(TemplateError::skip_count_zero);
            if (repeat > max_field_width) return fail(TemplateError::skip_count_above_255);
            d.kind = EditKind::skip;
            d.width = repeat;
            repeat = 1;
            break;
        case 'p':
            if (repeat < 0) return fail(TemplateError::scale_factor_expected, pos + 1);
            d.kind = EditKind::scale;
            d.width = repeat;
            scale_seen = true;
            scale = repeat;
            last_scale_begin = begin;
            last_scale_end = pos + 1;
            repeat = 1;
            break;
        case 'i':
        case 'f':
        case 'e':
        case 'a': {
            d.kind = letter == 'i'   ? EditKind::integer
                     : letter == 'f' ? EditKind::fixed
                     : letter == 'e' ? EditKind::exponent
                                     : EditKind::text;
            d.width = detail::read_number(body, pos);
            if (d.width < 0 && d.kind != EditKind::text)
                return fail(TemplateError::field_width_expected);
            if (d.width < 0) d.width = 0;  // a plain A
            else if (d.width == 0) return fail(TemplateError::field_width_zero);
            if (d.width > max_field_width) return fail(TemplateError::field_width_above_255);
            if (d.kind == EditKind::text) break;

            d.digits = 1;
            if (pos < body.size() && body[pos] == '.') {
                ++pos;
                d.digits = detail::read_number(body, pos);
                if (d.digits < 0) return fail(TemplateError::digit_count_expected);
            } else if (d.kind != EditKind::integer) {
                return fail(TemplateError::decimals_expected);
            }
            if (d.kind == EditKind::exponent && pos < body.size() && body[pos] == 'e') {
                ++pos;
                d.exp_digits = detail::read_number(body, pos);
                if (d.exp_digits < 0) return fail(TemplateError::digit_count_expected);
                if (d.exp_digits == 0) return fail(TemplateError::exponent_digits_zero);
                if (d.exp_digits > d.width)
                    return fail(TemplateError::digit_count_above_field_width);
            }
            if (d.digits > d.width) return fail(TemplateError::digit_count_above_field_width);
            if (d.kind == EditKind::exponent) {
                TemplateError e = detail::scale_error(scale, d.digits);
                if (e != TemplateError::none) return fail(e);
                if (!scale_seen && d.digits < fewest_decimals_before_any_scale)
                    fewest_decimals_before_any_scale = d.digits;
            }
            break;
        }
        default:
            return fail(TemplateError::unknown_descriptor);
        }
        if (repeat == 0) return fail(TemplateError::repeat_count_zero);
        if (repeat < 0) repeat = 1;
        for (std::int32_t r = 0; r < repeat; ++r) {
            if (out.count >= max_descriptors) return fail(TemplateError::too_many_descriptors);
            out.items[static_cast<std::size_t>(out.count++)] = d;
        }
        any_data = any_data || d.takes_item();
        // A scale factor is written directly before its E descriptor.
        if (d.kind == EditKind::scale) continue;
        if (pos == body.size()) break;
        if (body[pos] != ',') return fail(TemplateError::comma_expected);
        ++pos;
    }
    if (!any_data) {
        out.error = TemplateError::no_data_descriptor;
        out.error_end = s.size();
        out.count = 0;
        return out;
    }
    if (scale_seen) {
        begin = last_scale_begin;
        TemplateError e = detail::scale_error(scale, fewest_decimals_before_any_scale);
        if (e != TemplateError::none) return fail(e, last_scale_end);
    }
    return out;
}

// What is wrong with a template and where, as one line:
// "field width above 255 at 'f400.300'". Empty when it is well formed.
std::string template_error_message(std::string_view text);

namespace detail {

// Never defined and not constexpr: a template literal that reaches it does
// not compile, and the compiler's message names the reason.
template <TemplateError reason>
void malformed_record_template();

template <std::size_t... kinds>
constexpr void refuse(TemplateError error, std::index_sequence<kinds...>) {
    ((error == static_cast<TemplateError>(kinds)
          ? malformed_record_template<static_cast<TemplateError>(kinds)>()
          : void()),
     ...);
}

}  // namespace detail

class RecordTemplate {
public:
    // Compile-time form for literals in the program's own source.
    template <std::size_t N>
    consteval RecordTemplate(const char (&text)[N])  // NOLINT: implicit by design
        : parsed_(parse_template(std::string_view(text, N - 1))) {
        if (parsed_.error != TemplateError::none)
            detail::refuse(parsed_.error, std::make_index_sequence<template_error_kinds>());
    }

    // Run-time form, for templates that come from data (tests, benchmarks).
    static std::optional<RecordTemplate> parse(std::string_view text) {
        ParsedTemplate p = parse_template(text);
        if (p.error != TemplateError::none) return std::nullopt;
        return RecordTemplate(p);
    }

    constexpr int size() const { return parsed_.count; }
    constexpr const Descriptor& operator[](int i) const {
        return parsed_.items[static_cast<std::size_t>(i)];
    }

private:
    explicit constexpr RecordTemplate(const ParsedTemplate& p) : parsed_(p) {}
    ParsedTemplate parsed_;
};

// The records of one text and of two texts side by side: headings, names
// and directories. Named once, so that a write passes a reference instead
// of building the template again at every call.
inline constexpr RecordTemplate text_record = "(a)";
inline constexpr RecordTemplate two_texts_record = "(2a)";

}  // namespace casegen
