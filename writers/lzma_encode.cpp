/*
 * Compresses a buffer as a raw LZMA1 stream with liblzma, prefixed by the five property bytes of
 * the same options. The whole input goes to one lzma_code loop with LZMA_FINISH, and output is
 * collected in 64 KiB chunks.
 */
#include "writers/lzma_encode.h"

#include <lzma.h>

#include <stdexcept>

namespace writers {

std::vector<uint8_t> lzma1_raw_encode(const std::vector<uint8_t>& plain, uint32_t preset) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, preset)) throw std::runtime_error("lzma preset");
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  // These five bytes are filled from the same options the encoder uses, so they describe the
  // stream that follows.
  std::vector<uint8_t> out(5);
  if (lzma_properties_encode(&filters[0], out.data()) != LZMA_OK) throw std::runtime_error("lzma properties");

  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
  stream.next_in = plain.data();
  stream.avail_in = plain.size();
  uint8_t chunk[65536];
  lzma_ret ret = LZMA_OK;
  // LZMA_OK means more output is pending. The loop stops on LZMA_STREAM_END or any error, and
  // lzma_end runs before the error check so the stream is freed either way.
  while (ret == LZMA_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    ret = lzma_code(&stream, LZMA_FINISH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma encoding failed");
  return out;
}

}  // namespace writers
