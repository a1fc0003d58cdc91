# Runs the korvanel program itself: a rejected command line, a missing "Main.abc" and a window too
# large to draw.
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

# A window larger than the GL driver can draw is refused before anything is drawn.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --frames 1 --size 100000x100000 --data ${WORK} --cache ${WORK}/cache
                        --save ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "^korvanel: the window is 100000x100000 pixels, more than this GPU can draw: [0-9]+x[0-9]+ at most \\(GL_MAX_VIEWPORT_DIMS, GL_MAX_RENDERBUFFER_SIZE\\); choose a smaller --size\n$")
  message(FATAL_ERROR "huge window: status ${status}, stdout '${out}', stderr '${err}'")
endif()
file(REMOVE_RECURSE ${WORK})
