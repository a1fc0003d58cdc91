# The cycle collector: its pauses over large heaps (Google Benchmark), and cycles-soak, which runs
# the patterns of tests/cycles/haxe in the booted runtime for 20,000 frames and prints the resident
# memory (needs haxe for the movie).
korvanel_bench(cycles_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/cycles_bench.cpp LIBS korvanel_script)

find_program(KORVANEL_HAXE haxe)
if(KORVANEL_HAXE)
  set(haxe_common ${PROJECT_SOURCE_DIR}/tests/haxe/common)
  set(cycles_haxe ${PROJECT_SOURCE_DIR}/tests/cycles/haxe)
  file(GLOB_RECURSE cycles_sources CONFIGURE_DEPENDS ${cycles_haxe}/*.hx ${haxe_common}/Out.hx)
  korvanel_haxe_movie(soak_patterns SOURCES ${cycles_sources} CLASSPATH ${haxe_common} ${cycles_haxe}
                      ROOTS Patterns)
  add_executable(cycles-soak ${CMAKE_CURRENT_LIST_DIR}/cycles_soak.cpp)
  add_dependencies(cycles-soak soak_patterns_movie)
  target_link_libraries(cycles-soak PRIVATE korvanel_script korvanel_runtime korvanel_player
                                            korvanel_convert_lib korvanel_warnings)
endif()
