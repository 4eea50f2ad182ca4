# The layers depend one way only. Two objects are compiled on demand against
# the outdat layer: one includes the layers below it and must build; one
# includes the driver above it and must fail on that very include.
foreach(direction right_way wrong_way)
    add_library(layer_check_${direction} OBJECT EXCLUDE_FROM_ALL
        ${CMAKE_CURRENT_LIST_DIR}/outdat_${direction}.cpp)
    target_link_libraries(layer_check_${direction} PRIVATE casegen_outdat)
    add_test(NAME layers.outdat_${direction}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_check_${direction})
endforeach()
set_tests_properties(layers.outdat_wrong_way PROPERTIES
    PASS_REGULAR_EXPRESSION "driver/casegen\\.hpp.*(No such file|not found)")
# Both checks build the outdat layer's libraries; one at a time, so that two
# builds never write the same object file.
set_tests_properties(layers.outdat_right_way layers.outdat_wrong_way PROPERTIES RESOURCE_LOCK layer_build)
