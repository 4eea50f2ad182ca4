#include "outdat/outdat.hpp"

#include <string>

#include "outdat/sections.hpp"
#include "base/failure.hpp"

namespace casegen {

void outdat(const Store& store, const TextField& run) {
    std::string_view name = run.trimmed();
    OutputFile file(std::string(name) + ".dat",
                    "writing the case input file of run " + printable(name, 255));
    sections::general_header(file, store);
    sections::general_controls(file, store);
    sections::weights_and_stripping(file, store);
    sections::network(file, store);
    sections::iteration_and_dataset(file, store);
    file.close();
}

}  // namespace casegen
