# Parsing speed of the level and texture-cache files (fixtures from the tests' level writer).
if(TARGET korvanel_test_support)
  korvanel_bench(files_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/files_bench.cpp LIBS korvanel_files korvanel_test_support)
endif()
