// The run set record's account of a call: the command line's part, the deck
// as read and the plan.
#pragma once

#include <string>

#include "driver/command_line.hpp"
#include "plan/run_plan.hpp"
#include "runset/run_set_record.hpp"
#include "input/line_input.hpp"
#include "record/text_field.hpp"

namespace casegen {

// Gathers every byte the deck input reads, so that the record can hold the
// lines read. Taps `deck` from here on; `deck` must outlive it.
class DeckCopy {
public:
    explicit DeckCopy(LineInput& deck);
    // Once the deck is read: reads the last line read on to its end and
    // gives the lines read, line ends and all.
    std::string lines_read();

private:
    LineInput& deck_;
    std::string bytes_;
};

RunSetFacts run_set_facts(const Options& options, std::string deck_bytes, const RunPlan& plan,
                          const TextField& deck_restart);

}  // namespace casegen
