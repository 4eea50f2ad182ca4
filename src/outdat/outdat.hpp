// The case input file <run>.dat: six sections (GENERAL, WEIGHTS, STRIPPING,
// NETWORK, ITERATION, DATASET) of fixed-column records, written in one pass.
#pragma once

#include <string>
#include <string_view>

#include "files/run_set_directory.hpp"
#include "record/fixed_field_memo.hpp"
#include "store/parameter_store.hpp"

namespace casegen {

// Writes the case input files of a run set, one run's store after another.
// The sections before the iteration schedule read a run's settings and its
// first heel alone (sections.hpp), and most runs of a study share those: the
// writer keeps their text with the settings it was made from and writes it
// again as it stands for a run of equal settings.
class CaseInputWriter {
public:
    // The whole text of the run's case input file; valid until the next call.
    const std::string& text(const Store& store);

    // Writes <run>.dat from the run's store.
    void write(RunSetDirectory& directory, const Store& store, std::string_view run);

private:
    FixedFieldMemo memo_;
    bool kept_ = false;
    RunSettings kept_settings_;
    float kept_first_heel_ = 0.0f;
    std::string kept_leading_;
    std::string text_;
};

}  // namespace casegen
