# Fuzz targets of the game content: level files loaded through the asset store on a GL context.
find_package(SDL3 REQUIRED CONFIG)
korvanel_fuzz_target(fuzz_level_store
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/fuzz_level_store.cpp
  LIBS korvanel_runtime SDL3::SDL3
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/fuzz_level_store)
