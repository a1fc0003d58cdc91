# The Array and Vector members: sorts and the element members. The bytecode comparator is assembled
# with the tests' ABC assembler.
korvanel_bench(builtins_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/builtins_bench.cpp LIBS korvanel_script korvanel_test_support)
