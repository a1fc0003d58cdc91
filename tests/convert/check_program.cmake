# Runs the korvanel-convert program itself: the usage error, a full run over the sample data
# (compared file by file with the expected cache), and a run without "Main.swf".
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DDATA=... -DEXPECTED=... -DWORK=... -P check_program.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_program)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_program(${DATA})
if(NOT status EQUAL 2 OR NOT err MATCHES "^usage: [^ ]*korvanel-convert DATA_DIR CACHE_DIR\n$" OR NOT out STREQUAL "")
  message(FATAL_ERROR "usage run: status ${status}, stdout '${out}', stderr '${err}'")
endif()

run_program(${DATA} ${WORK}/cache)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "sample run: status ${status}, stderr '${err}'")
endif()
set(lines
  "Main.abc 16 bytes, 3 images"
  "alpha/picture 32x32 png [0-9]+ ms"
  "alpha/atf16x8 16x8 atf [0-9]+ ms"
  "beta/stars 64x32 atf [0-9]+ ms"
  "beta/gray 5x2 png [0-9]+ ms"
  "0 MB in [0-9]+\\.[0-9] s")
list(JOIN lines "\n" pattern)
if(NOT out MATCHES "^${pattern}\n$")
  message(FATAL_ERROR "sample run printed:\n${out}")
endif()
file(GLOB_RECURSE made RELATIVE ${WORK}/cache ${WORK}/cache/*)
file(GLOB_RECURSE wanted RELATIVE ${EXPECTED} ${EXPECTED}/*)
list(SORT made)
list(SORT wanted)
if(NOT made STREQUAL wanted)
  message(FATAL_ERROR "cache holds ${made}, expected ${wanted}")
endif()
foreach(f IN LISTS wanted)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/cache/${f} ${EXPECTED}/${f} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${f} differs from the expected cache")
  endif()
endforeach()

run_program(${WORK}/no-such-data ${WORK}/cache2)
if(NOT status EQUAL 1 OR NOT err STREQUAL "korvanel-convert: cannot open ${WORK}/no-such-data/Main.swf\n"
   OR EXISTS ${WORK}/cache2)
  message(FATAL_ERROR "missing data run: status ${status}, stderr '${err}'")
endif()
file(REMOVE_RECURSE ${WORK})
