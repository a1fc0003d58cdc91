# The hot String paths, Number text and Math.random.
korvanel_bench(natives_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/natives_bench.cpp LIBS korvanel_runtime)
