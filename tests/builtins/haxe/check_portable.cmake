# Runs the test program's portable part under node: what node prints must be the first lines of the
# expected file (the lines after them come from members only the Flash runtime has).
# Arguments: HAXE, NODE, SRC (the program's directory), COMMON (the shared Haxe classes), EXPECTED, OUT.
execute_process(
  COMMAND ${HAXE} -cp ${SRC} -cp ${COMMON} --js ${OUT} --dce full -main Program
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "haxe --js failed")
endif()
execute_process(COMMAND ${NODE} ${OUT} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "node failed")
endif()
file(READ ${EXPECTED} expected)
string(FIND "${expected}" "${printed}" position)
if(printed STREQUAL "" OR NOT position EQUAL 0)
  message(FATAL_ERROR "node printed\n${printed}\nwhich does not begin ${EXPECTED}:\n${expected}")
endif()
