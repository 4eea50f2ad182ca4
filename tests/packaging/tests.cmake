# The bash completion, driven as bash drives it; it must offer every option
# of the program's help.
add_test(NAME bash_completion
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh
        ${PROJECT_SOURCE_DIR}/packaging/bash-completion/casegen
        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:casegen>)
