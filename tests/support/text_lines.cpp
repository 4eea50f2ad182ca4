/*
 * Splits texts into lines, joins them again and changes single lines, so that tests can build
 * decks and compare output line by line.
 */
#include "support/text_lines.hpp"

#include "base/failure.hpp"

namespace casegen::testing {

Lines split_lines(const std::string& content, std::string_view end_marker) {
    Lines lines;
    std::size_t start = 0;
    // With the marker "|", "a\nb" gives "a|" and "b|<no newline>". A final newline adds no empty
    // line, and an empty text gives no lines.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start) + std::string(end_marker) + "<no newline>");
            break;
        }
        lines.push_back(content.substr(start, end - start) + std::string(end_marker));
        start = end + 1;
    }
    return lines;
}

std::string join_lines(const Lines& lines) { return join_lines(lines, lines.size(), true); }

std::string join_lines(const Lines& lines, std::size_t count, bool final_newline) {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        text += lines[i];
        // When `count` exceeds the number of lines, the last line gets its newline whatever
        // `final_newline` says.
        if (i + 1 < count || final_newline) text += '\n';
    }
    return text;
}

std::string first_lines(const std::string& text, std::size_t n) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t newline = text.find('\n', end);
        if (newline == std::string::npos) return text;
        end = newline + 1;
    }
    return text.substr(0, end);
}

Lines first_lines(Lines lines, std::size_t n) {
    if (lines.size() > n) lines.resize(n);
    return lines;
}

Lines with_line(Lines lines, std::size_t number, const std::string& text) {
    // Number 0 wraps round to a huge index, so at() throws for it as it does for a number past the
    // end.
    lines.at(number - 1) = text;
    return lines;
}

std::string padded(std::string_view text) {
    std::string field(text.substr(0, 255));
    field.resize(255, ' ');
    return field;
}

std::string failure_of(const std::function<void()>& f) {
    try {
        // Only a Failure is turned into text; another exception passes on to the test.
        f();
    } catch (const Failure& e) {
        return e.what();
    }
    return "<no failure>";
}

}  // namespace casegen::testing
