# Execution of fuzzed bytecode: parse, validate, build the machine, run initialisers and methods.
korvanel_fuzz_target(vm_run
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/vm_run.cpp
  LIBS korvanel_script
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/vm_run)
