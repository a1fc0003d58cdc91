# The juggler advancing running tweens by one frame.
korvanel_bench(animation_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp LIBS korvanel_runtime)
