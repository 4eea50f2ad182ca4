// The section writers of the case input file, in file order.
#pragma once

#include "store/parameter_store.hpp"
#include "files/output_file.hpp"

namespace casegen::sections {

// GENERAL: title to the edge-count record.
void general_header(OutputFile& file, const Store& store);
// GENERAL: solver and iteration controls to the sail force model file name.
void general_controls(OutputFile& file, const Store& store);
void weights_and_stripping(OutputFile& file, const Store& store);
void network(OutputFile& file, const Store& store);
// ITERATION and DATASET; a follow-up run (ileak 1) iterates in one stage.
void iteration_and_dataset(OutputFile& file, const Store& store);

}  // namespace casegen::sections
