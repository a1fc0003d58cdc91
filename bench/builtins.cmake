# The Array and Vector members: sorts and the element members.
korvanel_bench(builtins_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/builtins_bench.cpp LIBS korvanel_script)
if(TARGET korvanel_test_support)
  # The bytecode comparator is assembled with the tests' ABC assembler.
  target_link_libraries(builtins_bench PRIVATE korvanel_test_support)
  target_compile_definitions(builtins_bench PRIVATE KORVANEL_BENCH_SCRIPT=1)
endif()
