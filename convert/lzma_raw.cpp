#include "convert/lzma_raw.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace convert {

std::size_t lzma_raw_decode(const uint8_t properties[5], const uint8_t* input, std::size_t input_size,
                            uint8_t* output, std::size_t output_size, std::string_view prefix) {
  lzma_filter filters[2] = {};
  filters[0].id = LZMA_FILTER_LZMA1;
  filters[0].options = nullptr;
  filters[1].id = LZMA_VLI_UNKNOWN;
  if (lzma_properties_decode(&filters[0], nullptr, properties, 5) != LZMA_OK) {
    throw std::runtime_error(std::string(prefix) + "bad LZMA properties");
  }
  // Only the first output_size bytes are ever decoded, so no match can reach further back than
  // that: a larger dictionary would only waste memory (or fail on a hostile size).
  auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
  const uint64_t needed = std::max<uint64_t>(output_size, LZMA_DICT_SIZE_MIN);
  if (options->dict_size > needed) options->dict_size = static_cast<uint32_t>(needed);

  lzma_stream stream = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_decoder(&stream, filters);
  free(filters[0].options);
  if (init != LZMA_OK) {
    lzma_end(&stream);
    throw std::runtime_error(std::string(prefix) + "LZMA decoder init failed");
  }
  if (output_size == 0) {
    lzma_end(&stream);
    return 0;
  }
  stream.next_in = input;
  stream.avail_in = input_size;
  stream.next_out = output;
  stream.avail_out = output_size;
  lzma_ret ret = LZMA_OK;
  while (ret == LZMA_OK && stream.avail_out > 0)
    ret = lzma_code(&stream, LZMA_RUN);
  const std::size_t produced = output_size - stream.avail_out;
  lzma_end(&stream);
  return produced;
}

}  // namespace convert
