# The audio engine's mix callback: eight looping voices of a 44.1 kHz stereo MP3 (the tests' lame
# tone) into one 1024-frame request.
if(TARGET audio_tones)
  find_package(SDL3 REQUIRED CONFIG)
  korvanel_bench(audio_mix_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/audio_mix_bench.cpp LIBS korvanel_runtime SDL3::SDL3)
  add_dependencies(audio_mix_bench audio_tones)
  target_compile_definitions(audio_mix_bench PRIVATE KORVANEL_AUDIO_TONES="${KORVANEL_AUDIO_TONE_DIR}")
endif()
