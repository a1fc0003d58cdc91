# Fuzz targets of the converter's readers of untrusted data.
foreach(target convert_swf convert_atf convert_png)
  korvanel_fuzz_target(fuzz_${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp
    LIBS korvanel_convert_lib
    CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
