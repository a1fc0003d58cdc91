# Fuzz target of the audio engine: MP3 header scan and a voice's decode-and-mix loop.
korvanel_fuzz_target(audio_mp3
  SOURCES ${PROJECT_SOURCE_DIR}/fuzz/audio_mp3.cpp
  LIBS korvanel_runtime
  CORPUS ${PROJECT_SOURCE_DIR}/fuzz/corpus/audio_mp3)
