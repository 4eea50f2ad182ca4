# A record template literal in the program's source is checked when it is
# compiled. Each check compiles tests/textrec/compile_checks/template_literal.cpp
# (syntax only) with one template: a well-formed one must compile, and a
# malformed one must fail on the template itself, not on anything else.
separate_arguments(casegen_template_check_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")

function(casegen_template_literal_check name template_text expect_ok)
    add_test(NAME textrec.template_literal.${name}
        COMMAND ${CMAKE_CXX_COMPILER} ${casegen_template_check_flags} -std=c++20 -fsyntax-only
                -I${PROJECT_SOURCE_DIR}/src "-DTEMPLATE_TEXT=\"${template_text}\""
                ${CMAKE_CURRENT_LIST_DIR}/compile_checks/template_literal.cpp)
    if(NOT expect_ok)
        # Passes only when the compiler names the template check, so a
        # failure for another reason (a broken header) does not count.
        set_tests_properties(textrec.template_literal.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "malformed_record_template")
    endif()
endfunction()

casegen_template_literal_check(well_formed "(a4,1x,i5,2i5,2f10.5,4f10.5)" TRUE)
casegen_template_literal_check(fixed_without_decimals "(f10)" FALSE)
casegen_template_literal_check(unknown_letter "(a4,6x,q5)" FALSE)
casegen_template_literal_check(missing_parenthesis "(3i10" FALSE)
