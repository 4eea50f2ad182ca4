// The section writers of the case input file, in file order. The sections
// before the iteration schedule read the run's settings alone, and of its
// conditions only the first one's heel.
#pragma once

#include "record/record_text.hpp"
#include "store/parameter_store.hpp"

namespace casegen::sections {

// GENERAL: title to the edge-count record.
void general_header(RecordText& file, const RunSettings& settings);
// GENERAL: solver and iteration controls to the sail force model file name;
// the sail centre heels with the first condition.
void general_controls(RecordText& file, const RunSettings& settings, float first_heel);
void weights_and_stripping(RecordText& file, const RunSettings& settings);
void network(RecordText& file, const RunSettings& settings);
// ITERATION and DATASET; a follow-up run (ileak 1) iterates in one stage.
// The condition records' F fields come from `memo` when one is given.
void iteration_and_dataset(RecordText& file, const Store& store, FixedFieldMemo* memo = nullptr);

}  // namespace casegen::sections
