# Loading fuzzed bytecode into the virtual machine: build it, resolve every script definition (which
# creates the classes), then construct the classes and read their members.
korvanel_fuzz_target(vm_load
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/vm_load.cpp
  LIBS korvanel_script
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/vm_load)
