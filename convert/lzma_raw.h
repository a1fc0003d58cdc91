// Raw LZMA1 decoding as used by SWF bodies and ATF index streams: five property bytes (lc/lp/pb,
// then the little-endian dictionary size) and a raw stream with no size field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace convert {

// Decodes from `input` until `output` is full, the stream fails or the input runs out, and returns
// the number of bytes produced. Input left over once the output is full is ignored. Errors that
// stop decoding before it starts are std::runtime_error "<prefix>bad LZMA properties" and
// "<prefix>LZMA decoder init failed". The decoder's dictionary is never made larger than the
// output, so a stream announcing a huge dictionary cannot make it allocate more than it needs.
std::size_t lzma_raw_decode(const uint8_t properties[5], const uint8_t* input, std::size_t input_size,
                            uint8_t* output, std::size_t output_size, std::string_view prefix);

}  // namespace convert
