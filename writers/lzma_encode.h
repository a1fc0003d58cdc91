// Raw LZMA1 streams from liblzma's encoder, laid out as SWF bodies and ATF index blocks carry them.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

// The five property bytes (lc/lp/pb byte, little-endian dictionary size) followed by the raw
// LZMA1 stream of `plain`.
std::vector<uint8_t> lzma1_raw_encode(const std::vector<uint8_t>& plain, uint32_t preset = 6);

}  // namespace writers
