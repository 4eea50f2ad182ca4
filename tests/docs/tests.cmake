# Checks of the user documentation: the manual page formats without a
# warning, and an install puts the program and the page in place.
add_test(NAME man_page_renders
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_page_renders.sh ${PROJECT_SOURCE_DIR}/casegen.1)
add_test(NAME install_puts_program_and_man_page
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_puts_files_in_place.sh
        ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-check
        ${PROJECT_SOURCE_DIR}/casegen.1)
