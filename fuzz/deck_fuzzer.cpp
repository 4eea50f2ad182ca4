// Fuzz target: arbitrary bytes as the setup deck of a whole program run over
// the built-in case matrix, in a scratch directory emptied before each input.
// Besides the sanitizers it checks what every run must end in: either the
// complete run set of 25 files, or one diagnostic line about the deck with
// nothing written at all (the file names are fixed, so no input can make a
// file fail here).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "plan/case_matrix.hpp"
#include "driver/casegen.hpp"
#include "store/parameter_store.hpp"
#include "driver/setup_deck.hpp"
#include "base/failure.hpp"
#include "input/free_form_reader.hpp"
#include "input/line_input.hpp"

namespace {

casegen::CaseMatrix matrix;
std::filesystem::path scratch;

[[noreturn]] void violated(const char* what, std::string_view detail) {
    std::fprintf(stderr, "deck_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Entries of the scratch directory, without the lock file that a run keeps.
std::size_t entries() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        if (entry.path().filename() != ".casegen-lock") ++n;
    return n;
}

void empty_scratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) std::filesystem::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    casegen::setmat(matrix);
    // The run files go into a directory of their own, under CASEGEN_FUZZ_SCRATCH
    // when set (a tmpfs keeps the 25 files per run cheap).
    const char* base = std::getenv("CASEGEN_FUZZ_SCRATCH");
    std::string pattern = (std::filesystem::path(base != nullptr ? base : "/tmp") / "deck-fuzzer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) violated("cannot make the scratch directory", pattern);
    scratch = pattern;
    std::filesystem::current_path(scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    empty_scratch();
    casegen::LineInput input =
        casegen::LineInput::from_text(std::string(reinterpret_cast<const char*>(data), size));
    casegen::FreeFormReader deck(input);
    try {
        casegen::run_casegen(matrix, deck, casegen::Options{});
    } catch (const casegen::Failure& failure) {
        const std::string_view line = failure.what();
        if (line.find('\n') != std::string_view::npos) violated("diagnostic of more than one line", line);
        if (line.substr(0, 15) != "standard input:" || line.find(" while reading deck line ") == std::string_view::npos)
            violated("diagnostic that names no deck line", line);
        if (entries() != 0) violated("files written before a deck failure", line);
        return 0;
    }
    if (entries() != 25) violated("incomplete run set", std::to_string(entries()) + " files");
    return 0;
}
