// Record templates in the edit-descriptor notation, such as "(7i10)" or
// "(a4,6x,2i5,4f10.5)". A template is parsed once into a flat list of
// descriptors (repeat counts expanded). Templates written in the program's
// own source are parsed at compile time, so a malformed one does not build.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

enum class TemplateError : std::uint8_t {
    none,
    no_parentheses,
    bad_descriptor,
    bad_number,
    too_many,
    no_data_descriptor,
};

struct ParsedTemplate {
    std::array<Descriptor, max_descriptors> items{};
    int count = 0;
    TemplateError error = TemplateError::none;
};

namespace detail {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal number at s[pos]; -1 when there is none.
constexpr std::int32_t read_number(std::string_view s, std::size_t& pos) {
    if (pos >= s.size() || !is_digit(s[pos])) return -1;
    std::int32_t v = 0;
    while (pos < s.size() && is_digit(s[pos])) {
        if (v > 100000) return -1;
        v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    return v;
}

}  // namespace detail

// The one parser, shared by the compile-time and the run-time path.
constexpr ParsedTemplate parse_template(std::string_view s) {
    ParsedTemplate out;
    auto fail = [&out](TemplateError e) {
        out.error = e;
        out.count = 0;
        return out;
    };
    if (s.size() < 2 || s.front() != '(' || s.back() != ')')
        return fail(TemplateError::no_parentheses);
    std::string_view body = s.substr(1, s.size() - 2);
    std::size_t pos = 0;
    bool any_data = false;
    while (true) {
        std::int32_t repeat = detail::read_number(body, pos);
        if (pos >= body.size()) return fail(TemplateError::bad_descriptor);
        char letter = body[pos++];
        Descriptor d;
        switch (letter) {
        case 'x':
            if (repeat <= 0) return fail(TemplateError::bad_number);
            d.kind = EditKind::skip;
            d.width = repeat;
            repeat = 1;
            break;
        case 'p':
            if (repeat < 0) return fail(TemplateError::bad_number);
            d.kind = EditKind::scale;
            d.width = repeat;
            repeat = 1;
            break;
        case 'i': {
            d.kind = EditKind::integer;
            d.width = detail::read_number(body, pos);
            d.digits = 1;
            if (pos < body.size() && body[pos] == '.') {
                ++pos;
                d.digits = detail::read_number(body, pos);
                if (d.digits < 0) return fail(TemplateError::bad_number);
            }
            if (d.width <= 0) return fail(TemplateError::bad_number);
            break;
        }
        case 'f':
        case 'e': {
            d.kind = letter == 'f' ? EditKind::fixed : EditKind::exponent;
            d.width = detail::read_number(body, pos);
            if (d.width <= 0 || pos >= body.size() || body[pos] != '.')
                return fail(TemplateError::bad_number);
            ++pos;
            d.digits = detail::read_number(body, pos);
            if (d.digits < 0) return fail(TemplateError::bad_number);
            if (letter == 'e' && pos < body.size() && body[pos] == 'e') {
                ++pos;
                d.exp_digits = detail::read_number(body, pos);
                if (d.exp_digits <= 0) return fail(TemplateError::bad_number);
            }
            break;
        }
        case 'a':
            d.kind = EditKind::text;
            d.width = detail::is_digit(pos < body.size() ? body[pos] : ',')
                          ? detail::read_number(body, pos)
                          : 0;
            if (d.width < 0) return fail(TemplateError::bad_number);
            break;
        default:
            return fail(TemplateError::bad_descriptor);
        }
        if (repeat == 0) return fail(TemplateError::bad_number);
        if (repeat < 0) repeat = 1;
        for (std::int32_t r = 0; r < repeat; ++r) {
            if (out.count >= max_descriptors) return fail(TemplateError::too_many);
            out.items[static_cast<std::size_t>(out.count++)] = d;
        }
        any_data = any_data || d.takes_item();
        // A scale factor is written directly before its E descriptor.
        if (d.kind == EditKind::scale) continue;
        if (pos == body.size()) break;
        if (body[pos] != ',') return fail(TemplateError::bad_descriptor);
        ++pos;
    }
    if (!any_data) return fail(TemplateError::no_data_descriptor);
    return out;
}

// Reached only when a template literal in the source is malformed; not being
// constexpr, it turns that mistake into a compile error.
void malformed_record_template(TemplateError);

class RecordTemplate {
public:
    // Compile-time form for literals in the program's own source.
    template <std::size_t N>
    consteval RecordTemplate(const char (&text)[N])  // NOLINT: implicit by design
        : parsed_(parse_template(std::string_view(text, N - 1))) {
        if (parsed_.error != TemplateError::none) malformed_record_template(parsed_.error);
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

}  // namespace casegen
