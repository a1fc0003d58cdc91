# The cycle collector: its pauses over large heaps (Google Benchmark), and cycles-soak, which runs
# the patterns of tests/cycles/haxe in the booted runtime for 20,000 frames and prints the resident
# memory. With haxe, both also run the game-like heap of game_heap/GameHeap.hx (boxes of mixed
# objects, closures, steady garbage that dies young and old, a burst made in one call), and the
# soak game (soak_game/, run by bench/soak_game.sh) plays that heap in the player: one movie for
# each count of boxes it holds.
find_program(KORVANEL_HAXE haxe)
if(KORVANEL_HAXE)
  set(haxe_common ${PROJECT_SOURCE_DIR}/tests/haxe/common)
  set(cycles_haxe ${PROJECT_SOURCE_DIR}/tests/cycles/haxe)
  set(game_heap_haxe ${CMAKE_CURRENT_LIST_DIR}/game_heap)
  set(soak_game_haxe ${CMAKE_CURRENT_LIST_DIR}/soak_game)
  file(GLOB_RECURSE game_heap_sources CONFIGURE_DEPENDS ${game_heap_haxe}/*.hx)
  korvanel_haxe_movie(game_heap SOURCES ${game_heap_sources} CLASSPATH ${game_heap_haxe} ROOTS GameHeap)

  file(GLOB_RECURSE cycles_sources CONFIGURE_DEPENDS ${cycles_haxe}/*.hx ${haxe_common}/Out.hx)
  korvanel_haxe_movie(soak_patterns SOURCES ${cycles_sources} ${game_heap_sources}
                      CLASSPATH ${haxe_common} ${game_heap_haxe} ${cycles_haxe} ROOTS Patterns GameHeap)
  add_executable(cycles-soak ${CMAKE_CURRENT_LIST_DIR}/cycles_soak.cpp)
  add_dependencies(cycles-soak soak_patterns_movie)
  target_link_libraries(cycles-soak PRIVATE korvanel_script korvanel_runtime korvanel_player
                                            korvanel_convert_lib korvanel_warnings)

  file(GLOB_RECURSE soak_game_sources CONFIGURE_DEPENDS ${soak_game_haxe}/*.hx)
  set(soak_game_movies)
  foreach(boxes 0 25000 75000)
    korvanel_haxe_movie(soak_game_${boxes} SOURCES ${soak_game_sources} ${game_heap_sources}
                        CLASSPATH ${game_heap_haxe} ${soak_game_haxe} ROOTS SoakGame core.Global
                        DEFINES boxes${boxes})
    list(APPEND soak_game_movies soak_game_${boxes}_movie)
  endforeach()
  add_custom_target(soak_games ALL)
  add_dependencies(soak_games ${soak_game_movies} korvanel korvanel-convert)
endif()
korvanel_bench(cycles_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/cycles_bench.cpp
               LIBS korvanel_script korvanel_convert_lib korvanel_player)
if(TARGET game_heap_movie)
  add_dependencies(cycles_bench game_heap_movie)
  target_compile_definitions(cycles_bench PRIVATE KORVANEL_GAME_HEAP_MOVIE="${game_heap_movie}")
endif()
