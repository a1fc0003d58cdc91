# The renderer's quad batching: gfx_bench times the renderer alone (GL calls replaced by no-ops),
# gfx_mesa_bench the same frames on Mesa's software renderer with a one-pixel frame.
find_package(SDL3 REQUIRED CONFIG)
korvanel_bench(gfx_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_no_gl.cpp
               LIBS korvanel_gfx)
korvanel_bench(gfx_mesa_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_mesa.cpp
               LIBS korvanel_gfx SDL3::SDL3)
