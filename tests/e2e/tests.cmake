# casegen_with_faults: the program's entry point linked with a command that
# meets a program fault instead of writing runs (faults/faulty_driver.cpp),
# for the internal-error path of main.cpp, which no deck can reach. The real
# command's object is then never linked in: nothing else refers to it (if
# something did, the link would fail on the duplicate).
add_executable(casegen_with_faults
    ${PROJECT_SOURCE_DIR}/src/driver/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/faults/faulty_driver.cpp)
target_link_libraries(casegen_with_faults PRIVATE casegen_driver)
if(CASEGEN_STATIC)
    target_link_options(casegen_with_faults PRIVATE -static)
endif()
add_dependencies(e2e_tests casegen_with_faults)
target_compile_definitions(e2e_tests PRIVATE
    CASEGEN_WITH_FAULTS_EXE="$<TARGET_FILE:casegen_with_faults>")
