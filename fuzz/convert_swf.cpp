// Fuzz target: the movie reader on arbitrary bytes ("FWS" and "ZWS" with LZMA).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "convert/swf_reader.h"

using namespace convert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const SwfContents contents = read_swf_file(data, size);
    (void)contents;
  } catch (const std::exception&) {
  }
  return 0;
}
