# korvanel_fixture_writers: the writers of level files, timeline byte code, SWF movies, ATF textures,
# PNG images and raw LZMA streams. The tests' fixture builders and the demo's data generator link it;
# whichever folder is read first includes this file.
if(TARGET korvanel_fixture_writers)
  return()
endif()
set(writer_dir ${PROJECT_SOURCE_DIR}/tests/support)
add_library(korvanel_fixture_writers STATIC
  ${writer_dir}/level_writer.cpp ${writer_dir}/swf_writer.cpp ${writer_dir}/atf_writer.cpp
  ${writer_dir}/atf_encode.cpp ${writer_dir}/lzma_encode.cpp ${writer_dir}/png_encode.cpp
  ${writer_dir}/timeline_code.cpp)
target_include_directories(korvanel_fixture_writers PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(korvanel_fixture_writers PUBLIC korvanel_files PkgConfig::KORVANEL_LZMA PkgConfig::KORVANEL_PNG
                      PRIVATE korvanel_warnings)
