# Runs abc-run on a movie and compares what it prints with the expected lines, or, with
# EXPECTED_ERROR, checks that it fails with status 1 and that message on standard error (and, with
# EXPECTED_PRINTED, that it printed that one line before failing).
# Arguments: RUNNER, MOVIE, EXPECTED or EXPECTED_ERROR [EXPECTED_PRINTED], optional CLASS, and
# EMULATOR (empty unless cross-compiled).
execute_process(COMMAND ${EMULATOR} ${RUNNER} ${MOVIE} ${CLASS} OUTPUT_VARIABLE printed ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(DEFINED EXPECTED_ERROR)
  if(NOT status EQUAL 1 OR NOT errors STREQUAL "${EXPECTED_ERROR}\n")
    message(FATAL_ERROR "abc-run ${MOVIE} ${CLASS} exited with ${status}\nstderr: ${errors}\nexpected: ${EXPECTED_ERROR}")
  endif()
  if(DEFINED EXPECTED_PRINTED AND NOT printed STREQUAL "${EXPECTED_PRINTED}\n")
    message(FATAL_ERROR "abc-run ${MOVIE} ${CLASS} printed\n${printed}\nexpected:\n${EXPECTED_PRINTED}")
  endif()
  return()
endif()
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT printed STREQUAL expected)
  message(FATAL_ERROR "abc-run ${MOVIE} exited with ${status}\nstderr: ${errors}\nprinted:\n${printed}\nexpected:\n${expected}")
endif()
