# The asset store over the renderer without GL (its GL calls are no-ops): level loading, pool scans
# and static timeline builds. Fixtures come from the level writers.
korvanel_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp
               ${CMAKE_CURRENT_LIST_DIR}/gfx_bench_no_gl.cpp LIBS korvanel_runtime korvanel_writers)
