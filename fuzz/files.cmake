# Fuzz targets of the level and texture-cache file module.
foreach(target fuzz_level_file fuzz_desktop_level_file fuzz_texture_cache)
  korvanel_fuzz_target(${target}
    SOURCES ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp
    LIBS korvanel_files
    CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
