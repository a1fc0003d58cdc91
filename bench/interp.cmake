# Speed of the bytecode interpreter on assembled programs (the tests' ABC assembler builds them).
korvanel_bench(interp_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/interp_bench.cpp LIBS korvanel_script korvanel_test_support)
