# Timeline movies played by the default juggler (the store's renderer needs a GL context: Mesa's
# software renderer through SDL's offscreen driver).
if(TARGET korvanel_game)
  find_package(SDL3 REQUIRED CONFIG)
  korvanel_bench(movie_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_mesa.cpp
                 LIBS korvanel_game SDL3::SDL3)
endif()
