# korvanel_fuzz_target(NAME SOURCES src... LIBS lib... CORPUS dir)
#
# A fuzz target is one source file defining LLVMFuzzerTestOneInput. With KORVANEL_FUZZ (clang) it
# links libFuzzer; otherwise it links a small replay driver and its seed corpus becomes a test,
# so every test build runs the seeds through the parser under whatever sanitizers it has.
function(korvanel_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} korvanel_warnings)
  if(KORVANEL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  if(KORVANEL_TESTS AND F_CORPUS)
    add_test(NAME ${name}.corpus COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS fuzz)
  endif()
endfunction()
