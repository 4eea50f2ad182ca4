// Compiled (syntax only) by the checks in tests/record/tests.cmake with
// TEMPLATE_TEXT set to a template literal: a well-formed one must compile, a
// malformed one must stop the build.
#include "record/record_template.hpp"

#ifndef TEMPLATE_TEXT
#error "TEMPLATE_TEXT is not defined"
#endif

int template_size() {
    casegen::RecordTemplate tmpl = TEMPLATE_TEXT;
    return tmpl.size();
}
