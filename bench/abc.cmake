# Parsing a large ABC file (built in memory with the test assembler).
korvanel_bench(abc_parse_bench
  SOURCES ${PROJECT_SOURCE_DIR}/bench/abc_parse_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/abc_assembler.cpp
  LIBS korvanel_script)
