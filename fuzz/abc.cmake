# The ABC reader on arbitrary bytes: parse and validation either reject the input with an error
# or yield a record whose every index holds.
korvanel_fuzz_target(abc_parse
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/abc_parse.cpp
  LIBS korvanel_script
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/abc_parse)
