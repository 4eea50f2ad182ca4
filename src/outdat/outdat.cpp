#include "outdat/outdat.hpp"

#include <bit>
#include <cstdint>
#include <utility>

#include "base/failure.hpp"
#include "outdat/deck_fields.hpp"
#include "outdat/sections.hpp"
#include "record/text_field.hpp"

namespace casegen {

const std::string& CaseInputWriter::text(const Store& store) {
    const float heel = first_heel(store);
    // The heel bit for bit: 0 and -0 turn the sail centre alike, but only
    // equal bits are sure to.
    if (!kept_ || kept_settings_ != store || std::bit_cast<std::uint32_t>(kept_first_heel_) != std::bit_cast<std::uint32_t>(heel)) {
        RecordText leading(&memo_);
        sections::general_header(leading, store);
        sections::general_controls(leading, store, heel);
        sections::weights_and_stripping(leading, store);
        sections::network(leading, store);
        kept_leading_ = leading.text();
        kept_settings_ = store;
        kept_first_heel_ = heel;
        kept_ = true;
    }
    text_.clear();  // its memory goes on to the next file
    RecordText file(&memo_, std::move(text_));
    file.write_text(kept_leading_);
    sections::iteration_and_dataset(file, store, &memo_);
    text_ = file.take();
    return text_;
}

void CaseInputWriter::write(RunSetDirectory& directory, const Store& store, std::string_view run) {
    const std::string_view name = field_text(run);
    directory.write_file(std::string(name) + ".dat", "writing the case input file of run " + printable(name, 255),
                         text(store));
}

}  // namespace casegen
