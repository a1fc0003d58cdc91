# The display list's per-frame work: rendering a tree of 5,000 objects through the renderer with
# every GL call a no-op (as gfx_bench does), and hit tests over the same tree.
korvanel_bench(display_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_no_gl.cpp LIBS korvanel_runtime)
