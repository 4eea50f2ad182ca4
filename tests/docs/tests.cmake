# Checks of the user documentation: every manual page in man/ formats
# without a warning, the pages name one another correctly, and an install
# puts the program and every page in place; the README's tour runs as pasted.
add_test(NAME man_page_renders
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_page_renders.sh ${PROJECT_SOURCE_DIR}/man)
add_test(NAME man_pages_refer_to_each_other
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_pages_refer_to_each_other.sh ${PROJECT_SOURCE_DIR}/man)
add_test(NAME install_puts_program_and_man_pages
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_puts_files_in_place.sh
        ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/install-check
        ${PROJECT_SOURCE_DIR}/man)
# The README's tour, run as pasted: it puts the program on the PATH and
# calls it by name, as a user does, so it runs only where the program runs
# as it is (the 32-bit build runs under an emulator; compare-builds holds it
# to the 64-bit one's bytes).
if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME readme_tour_runs
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/readme_tour_runs.sh ${PROJECT_SOURCE_DIR} $<TARGET_FILE:casegen>)
endif()
