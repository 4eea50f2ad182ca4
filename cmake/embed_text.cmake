# Writes OUTPUT, a C++ source that defines `std::string_view casegen::NAME()`
# returning the bytes of INPUT exactly, so that the program carries the text
# and reads no file at run time. Every byte is written as a \x escape, so
# that nothing in the text can end or change the literal.
#
# Runs at build time (cmake -P), whenever INPUT changes; the source is
# rewritten only when its text changes.
# usage: cmake -DINPUT=FILE -DOUTPUT=FILE -DNAME=IDENTIFIER -DHEADER=INCLUDE -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# 24 bytes a line, each as \xNN.
string(REPEAT "[0-9a-f][0-9a-f]" 24 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" lines "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" lines "${lines}")
string(REGEX REPLACE "\n$" "" lines "${lines}")
string(REPLACE "\n" "\"\n    \"" lines "${lines}")
get_filename_component(input_name "${INPUT}" NAME)

set(text "// The bytes of ${input_name}, written by cmake/embed_text.cmake at build time.\n")
string(APPEND text "#include \"${HEADER}\"\n\n")
string(APPEND text "namespace casegen {\n\n")
string(APPEND text "namespace {\nconstexpr char ${NAME}_bytes[] =\n    \"${lines}\";\n}  // namespace\n\n")
string(APPEND text "std::string_view ${NAME}() { return {${NAME}_bytes, ${size}}; }\n\n")
string(APPEND text "}  // namespace casegen\n")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
