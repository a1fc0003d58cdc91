# Runs the korvanel program itself: a rejected command line and a missing "Main.abc".
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DWORK=... -P check_program.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${EMULATOR} ${PROGRAM} --frames RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "^usage: [^ ]*korvanel \\[--data DIR\\]" OR NOT out STREQUAL "")
  message(FATAL_ERROR "usage run: status ${status}, stdout '${out}', stderr '${err}'")
endif()

set(ENV{SDL_VIDEO_DRIVER} offscreen)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --frames 1 --data ${WORK} --cache ${WORK}/cache --save ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err STREQUAL "korvanel: cannot open ${WORK}/cache/Main.abc\n")
  message(FATAL_ERROR "missing Main.abc: status ${status}, stdout '${out}', stderr '${err}'")
endif()
file(REMOVE_RECURSE ${WORK})
