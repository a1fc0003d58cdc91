# Decoding speed of the converter: ATF (and its parts) and PNG at 2048 x 2048.
korvanel_bench(convert_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp LIBS korvanel_convert_lib)
add_dependencies(convert_bench sample_data)
target_compile_definitions(convert_bench PRIVATE KORVANEL_CONVERT_FIXTURES="${KORVANEL_CONVERT_FIXTURE_DIR}")
