# Writes OUTPUT, a header that defines CASEGEN_COMMIT as the commit the
# program is built from: "g02d8c44", or "g02d8c44-dirty" when tracked files
# differ from it. It is "" when SOURCE_DIR is not the top of a git work tree
# of its own (an unpacked source archive, a copy without .git inside some
# other repository) or when git cannot tell.
#
# Runs at every build (cmake -P); the header is rewritten only when its text
# changes, so a build on the same commit recompiles nothing.
# usage: cmake -DSOURCE_DIR=DIR -DOUTPUT=FILE [-DGIT_EXECUTABLE=GIT] -P build_commit.cmake
set(commit "")
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
        RESULT_VARIABLE failed OUTPUT_VARIABLE top
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
        file(REAL_PATH "${SOURCE_DIR}" source_path)
        file(REAL_PATH "${top}" top_path)
        if(top_path STREQUAL source_path)
            execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=7 HEAD
                RESULT_VARIABLE failed OUTPUT_VARIABLE hash
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            # --no-optional-locks: a build must not take the index lock from
            # a git command running at the same time.
            execute_process(
                COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${SOURCE_DIR}"
                    status --porcelain --untracked-files=no
                RESULT_VARIABLE status_failed OUTPUT_VARIABLE changes ERROR_QUIET)
            if(NOT failed AND NOT status_failed AND hash MATCHES "^[0-9a-f]+$")
                set(commit "g${hash}")
                if(NOT changes STREQUAL "")
                    string(APPEND commit "-dirty")
                endif()
            endif()
        endif()
    endif()
endif()

set(text "// The commit the program is built from; written by cmake/build_commit.cmake.\n")
string(APPEND text "#define CASEGEN_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
