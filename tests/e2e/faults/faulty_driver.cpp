// The command of casegen_with_faults: casegen's own entry point (main.cpp)
// linked with this command instead of the real one, so that the program
// faults no deck can reach run through main as a user sees them. The first
// line on standard input names the fault to meet.
#include <unistd.h>

#include <string>
#include <string_view>

#include "driver/command.hpp"
#include "input/free_form_reader.hpp"
#include "input/line_input.hpp"
#include "record/text_field.hpp"
#include "record/write_statement.hpp"

namespace casegen {

int run_command(const Options&, FileFaults*) {
    LineInput input = LineInput::from_fd(STDIN_FILENO, "standard input");
    FreeFormReader deck(input);
    TextField line;
    deck.read_text(line, "the fault to meet");
    const std::string_view fault = line.trimmed();
    std::string record;
    if (fault == "descriptor") {
        // A writer whose template does not suit its items.
        render_records(record, "(a4,1x,i5)", {"name", 1.5f});
    } else if (fault == "field") {
        // A name written into a text field too short for its template.
        char field[2];
        write_field(field, 2, "(i3.3)", {40});
    } else if (fault == "library") {
        // A standard library check that fails on casegen's own mistake.
        record = std::string(fault).substr(99);
    }
    return 0;
}

}  // namespace casegen
