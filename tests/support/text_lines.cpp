#include "support/text_lines.hpp"

#include "textrec/failure.hpp"

namespace casegen::testing {

Lines split_lines(const std::string& content, std::string_view end_marker) {
    Lines lines;
    std::size_t start = 0;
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

std::string failure_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Failure& e) {
        return e.what();
    }
    return "<no failure>";
}

}  // namespace casegen::testing
