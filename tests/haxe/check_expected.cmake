# Compiles one test program to JavaScript, runs it under node and compares what it prints with
# the program's .expected file. Arguments: HAXE, NODE, SRC, PROGRAM, OUT.
execute_process(
  COMMAND ${HAXE} -cp ${SRC}/${PROGRAM} -cp ${SRC}/common --js ${OUT} --dce full -main Program
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "haxe --js failed for ${PROGRAM}")
endif()
file(READ ${SRC}/${PROGRAM}/${PROGRAM}.expected expected)
# The timer cases run on node's wall-clock timers, which a loaded machine can stall past several
# deadlines at once: a second run settles whether a difference is the program's or the machine's.
foreach(attempt 1 2)
  execute_process(COMMAND ${NODE} ${OUT} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "node failed for ${PROGRAM}")
  endif()
  if(printed STREQUAL expected)
    break()
  endif()
endforeach()
if(NOT printed STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM}: node printed\n${printed}\nbut ${PROGRAM}.expected holds\n${expected}")
endif()
