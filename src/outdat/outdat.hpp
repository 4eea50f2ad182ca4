// The case input file <run>.dat: six sections (GENERAL, WEIGHTS, STRIPPING,
// NETWORK, ITERATION, DATASET) of fixed-column records, written in one pass.
#pragma once

#include <memory>
#include <string>

#include "store/parameter_store.hpp"

namespace casegen {

// Writes the case input files of a run set. The sections before the
// iteration schedule read the store's values but of its conditions only the
// first one's heel, and most runs of a study hold the same of those: the
// writer keeps them as last written and writes them again as they stand
// when the next run's store holds the same, bit for bit.
class CaseInputWriter {
public:
    CaseInputWriter();
    ~CaseInputWriter();
    CaseInputWriter(const CaseInputWriter&) = delete;
    CaseInputWriter& operator=(const CaseInputWriter&) = delete;

    void write(const Store& store, const TextField& run);

    // What the kept sections were written from: all they may read.
    struct LeadingInputs;

private:
    std::unique_ptr<LeadingInputs> kept_inputs_;
    std::string kept_sections_;  // empty: none kept
};

// One case input file, keeping nothing.
void outdat(const Store& store, const TextField& run);

}  // namespace casegen
