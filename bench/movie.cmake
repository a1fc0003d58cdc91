# Timeline movies played by the default juggler, over the renderer without GL (its GL calls are
# no-ops; the movies draw nothing here).
korvanel_bench(movie_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_no_gl.cpp
               LIBS korvanel_runtime)
