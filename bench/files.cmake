# Parsing speed of the level and texture-cache files (fixtures from the level writer).
korvanel_bench(files_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/files_bench.cpp LIBS korvanel_files korvanel_writers)
