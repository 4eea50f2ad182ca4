/*
 * Puts into words why a record template was refused. The message function parses the text itself,
 * so a caller needs no earlier parse result. It maps the error code to a fixed phrase, then adds
 * the place from the parser's error range. A text that parses without error gives an empty
 * message.
 */
#include "record/record_template.hpp"

namespace casegen {

namespace {

// The phrases spell 255 and 24 as literals, so changing either limit stops the build here until
// they are reworded.
static_assert(max_field_width == 255 && max_descriptors == 24, "the texts below name the limits");

const char* reason_text(TemplateError error) {
    switch (error) {
    case TemplateError::none: return "";
    case TemplateError::not_in_parentheses: return "template not enclosed in parentheses";
    case TemplateError::descriptor_expected: return "edit descriptor expected";
    case TemplateError::unknown_descriptor: return "unknown edit descriptor";
    case TemplateError::comma_expected: return "comma expected after edit descriptor";
    case TemplateError::repeat_count_zero: return "repeat count 0";
    case TemplateError::field_width_expected: return "field width expected";
    case TemplateError::field_width_zero: return "field width 0";
    case TemplateError::field_width_above_255: return "field width above 255";
    case TemplateError::decimals_expected: return "'.' and a count of decimals expected";
    case TemplateError::digit_count_expected: return "digit count expected";
    case TemplateError::digit_count_above_field_width: return "digit count above field width";
    case TemplateError::exponent_digits_zero: return "exponent digit count 0";
    case TemplateError::skip_count_expected: return "skip count expected";
    case TemplateError::skip_count_zero: return "skip count 0";
    case TemplateError::skip_count_above_255: return "skip count above 255";
    case TemplateError::scale_factor_expected: return "scale factor expected";
    case TemplateError::scale_factor_above_decimals:
        return "scale factor above the decimals of an E field plus 1";
    case TemplateError::exponent_field_without_digits:
        return "E field with neither decimals nor a scale factor";
    case TemplateError::too_many_descriptors: return "more than 24 descriptors once repeats expand";
    case TemplateError::no_data_descriptor: return "no data edit descriptor";
    }
    // Reached only by a value that matches no case. Without a default label, compilers that check
    // enum switches can warn about an enumerator that has no phrase.
    return "malformed template";
}

}  // namespace

std::string template_error_message(std::string_view text) {
    const ParsedTemplate parsed = parse_template(text);
    if (parsed.error == TemplateError::none) return {};
    std::string message = reason_text(parsed.error);
    // A range from 3 to 5 quotes the two characters at offsets 3 and 4; an empty range at 3 has
    // nothing to quote and reads "at column 4", since offsets count from 0 and columns from 1.
    if (parsed.error_end > parsed.error_begin) {
        message += " at '";
        // substr throws std::out_of_range if the range begins past the end of `text`, so the
        // offsets must refer to this same text.
        message += text.substr(parsed.error_begin, parsed.error_end - parsed.error_begin);
        message += '\'';
    } else {
        message += " at column " + std::to_string(parsed.error_begin + 1);
    }
    return message;
}

}  // namespace casegen
