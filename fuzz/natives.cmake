# String, Number and RegExp members and the number parsers with fuzzed receivers and arguments.
korvanel_fuzz_target(natives_members
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/natives_members.cpp
  LIBS korvanel_runtime
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/natives_members)

# The reader of the ".sol" save files, with the round trip of what it read.
korvanel_fuzz_target(sol_read
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/sol_read.cpp
  LIBS korvanel_runtime
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/sol_read)
