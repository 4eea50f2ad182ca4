// Fuzz target: arbitrary bytes as a case matrix file. Besides the sanitizers
// it checks what every input must end in: either one printable diagnostic
// line that begins with the file's name and a line number ("m.csv:14: "),
// or a matrix whose printed form reads back into a matrix that prints the
// same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "outdat/record_templates.hpp"
#include "plan/case_matrix.hpp"
#include "plan/matrix_file.hpp"
#include "base/failure.hpp"
#include "input/line_input.hpp"

namespace {

// Static like the program's own: zero at the start. The reader resets the
// counts of a matrix it reads, and nothing beyond the counts is read.
casegen::CaseMatrix first;
casegen::CaseMatrix second;

[[noreturn]] void violated(const char* what, std::string_view detail) {
    std::fprintf(stderr, "matrix_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "m.csv:LINE: WHAT" on one line of printable ASCII, LINE a number from 1.
void check_diagnostic(std::string_view line) {
    for (char c : line)
        if (c < 32 || c > 126) violated("diagnostic with an unprintable character", line);
    constexpr std::string_view name = "m.csv:";
    if (!line.starts_with(name)) violated("diagnostic that names no file", line);
    std::size_t k = name.size();
    while (k < line.size() && is_digit(line[k])) ++k;
    if (k == name.size() || line[name.size()] == '0' || line.substr(k, 2) != ": " || k + 2 == line.size())
        violated("diagnostic that names no line", line);
}

// Reads `text` into `m`; the diagnostic when it fails, else empty.
std::string read(const std::string& text, casegen::CaseMatrix& m) {
    casegen::LineInput input = casegen::LineInput::from_text(text, "m.csv");
    try {
        casegen::read_matrix_file(input, m, casegen::records::condition);
    } catch (const casegen::Failure& failure) {
        return failure.what();
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string diagnostic = read(std::string(reinterpret_cast<const char*>(data), size), first);
    if (!diagnostic.empty()) {
        check_diagnostic(diagnostic);
        return 0;
    }
    const std::string printed = casegen::format_matrix(first);
    const std::string again = read(printed, second);
    if (!again.empty()) violated("printed matrix does not read back", again + "\n" + printed.substr(0, 2000));
    if (casegen::format_matrix(second) != printed) violated("printed matrix reads back as another", printed.substr(0, 2000));
    return 0;
}
