# Property access through the class model (a program built in memory with the test assembler).
korvanel_bench(vm_bench
  SOURCES ${PROJECT_SOURCE_DIR}/bench/vm_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/abc_assembler.cpp
  LIBS korvanel_script)
