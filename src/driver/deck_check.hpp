// The deck check: the deck read as a run reads it, the run plan it gives,
// and warnings about lines that read but are probably not what the deck's
// author meant. Nothing is written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "store/deck_values.hpp"
#include "store/parameter_store.hpp"
#include "input/line_input.hpp"

namespace casegen {

struct DeckWarning {
    std::int64_t line;  // input line; 0 for a warning about no line of the deck
    std::string text;
};

struct DeckCheck {
    std::string deck_name;
    std::vector<ReadDeckLine> lines;
    // Each deck value as the files hold it: numbers rendered by their
    // templates, texts trimmed.
    std::array<std::string, deck_value_count> shown;
    // Whether any file of the run set holds the value.
    std::array<bool, deck_value_count> written{};
    RunPlan plan;
    TextField deck_restart;                    // the deck's restart directory
    std::vector<std::string> restart_records;  // one per run of the plan
    std::vector<DeckWarning> warnings;         // in input line order
    Store deck;                                // the deck's values as read
};

struct DeckCheckSteps {
    // Called once the deck's last line is read, before the input after it
    // is looked at.
    std::function<void()> deck_read;
    // Whether to read the input on past the deck's last line to warn of
    // more; not for a deck typed at a terminal, which would wait for its end.
    bool look_after_deck = true;
};

// Reads the deck from `input` with `components` as the flags, plans the runs
// over `matrix` and looks at every value the files would hold. Throws
// Failure when the deck does not read.
DeckCheck check_deck(const CaseMatrix& matrix, LineInput& input, const LConst& components,
                     const DeckCheckSteps& steps = {});

}  // namespace casegen
