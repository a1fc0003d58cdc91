# The cycle collector: its pauses over large heaps (Google Benchmark), and cycles-soak, which runs
# the patterns of tests/cycles/haxe in the booted runtime for 20,000 frames and prints the resident
# memory (needs haxe and the SWF reader for the movie).
korvanel_bench(cycles_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/cycles_bench.cpp LIBS korvanel_script)

find_program(KORVANEL_HAXE_FOR_CYCLES haxe)
if(KORVANEL_HAXE_FOR_CYCLES AND TARGET korvanel_convert_lib)
  set(cycles_haxe ${PROJECT_SOURCE_DIR}/tests/cycles/haxe)
  set(cycles_movie ${CMAKE_CURRENT_BINARY_DIR}/cycle_patterns.swf)
  file(GLOB_RECURSE cycles_sources CONFIGURE_DEPENDS ${cycles_haxe}/*.hx)
  add_custom_command(
    OUTPUT ${cycles_movie}
    COMMAND ${KORVANEL_HAXE_FOR_CYCLES} -cp ${PROJECT_SOURCE_DIR}/tests/haxe/common -cp ${cycles_haxe}
            --swf ${cycles_movie} --swf-version 11 -D no-swf-compress -D haxe-boot --dce full Patterns
    DEPENDS ${cycles_sources} ${PROJECT_SOURCE_DIR}/tests/haxe/common/Out.hx
    COMMENT "Compiling the cycle patterns"
    VERBATIM)
  add_executable(cycles-soak ${CMAKE_CURRENT_LIST_DIR}/cycles_soak.cpp ${cycles_movie})
  target_link_libraries(cycles-soak PRIVATE korvanel_script korvanel_runtime korvanel_player
                                            korvanel_convert_lib korvanel_warnings)
endif()
