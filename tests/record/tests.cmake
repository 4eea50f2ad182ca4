# A record template literal in the program's source is checked when it is
# compiled. Each check compiles tests/record/compile_checks/template_literal.cpp
# (syntax only) with one template: a well-formed one must compile, and a
# malformed one must fail on the template itself and for the reason given.
separate_arguments(casegen_template_check_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")

function(casegen_template_literal_check name template_text reason)
    add_test(NAME record.template_literal.${name}
        COMMAND ${CMAKE_CXX_COMPILER} ${casegen_template_check_flags} -std=c++20 -fsyntax-only
                -I${PROJECT_SOURCE_DIR}/src "-DTEMPLATE_TEXT=\"${template_text}\""
                ${CMAKE_CURRENT_LIST_DIR}/compile_checks/template_literal.cpp)
    if(reason)
        # The compiler names the refusing function together with the reason
        # (GCC: "... [with ... reason = casegen::TemplateError::<reason>]",
        # clang: "malformed_record_template<casegen::TemplateError::<reason>>"),
        # so a failure for another reason or a broken header does not count.
        set_tests_properties(record.template_literal.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION
                "malformed_record_template[^\n]*TemplateError::${reason}[^a-z0-9_]")
    endif()
endfunction()

casegen_template_literal_check(well_formed "(a4,1x,i5,2i5,2f10.5,4f10.5)" "")
casegen_template_literal_check(widest_fields "(f255.254,1pe255.255e255,i255.255,a255,255x,a)" "")
casegen_template_literal_check(field_width_above_255 "(f400.300)" field_width_above_255)
casegen_template_literal_check(digits_above_width "(2i10,e10.11)" digit_count_above_field_width)
casegen_template_literal_check(scale_above_decimals "(2pe10.0)" scale_factor_above_decimals)
casegen_template_literal_check(fixed_without_decimals "(f10)" decimals_expected)
casegen_template_literal_check(unknown_letter "(a4,6x,q5)" unknown_descriptor)
casegen_template_literal_check(missing_parenthesis "(3i10" not_in_parentheses)

# The sweep that compares the two F paths over every float a field shows:
# hours of CPU, so built and run only by scripts/check-fixed-paths.sh.
find_package(Threads REQUIRED)
add_executable(fixed_paths_sweep EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/fixed_paths_sweep.cpp)
target_link_libraries(fixed_paths_sweep PRIVATE casegen_record Threads::Threads)
