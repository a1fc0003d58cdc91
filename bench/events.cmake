# Touch processing through a large display tree and the per-frame enterFrame broadcast.
korvanel_bench(events_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/events_bench.cpp LIBS korvanel_runtime)
