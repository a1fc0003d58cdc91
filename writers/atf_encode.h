// ATF textures encoded by the real tools: the index streams by liblzma, the endpoint planes by
// libjxr's JxrEncApp, which runs as a separate program.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "writers/atf_writer.h"

namespace writers {

class AtfEncoder {
 public:
  // `encoder` is the JxrEncApp program; `work` a directory for its input and output files.
  AtfEncoder(std::string encoder, std::filesystem::path work);

  // The JPEG XR file of a PNM image in JxrEncApp's pixel format `format` (2: 8bpp gray,
  // 30: 16bpp RGB565), lossless; `name` names the work files. Throws std::runtime_error on failure.
  Bytes jxr(const Bytes& pnm, int format, const std::string& name) const;

  // Blocks A (LZMA), B (JPEG XR gray), C (LZMA), D (JPEG XR RGB565) of bw x bh BC3 blocks.
  std::array<Bytes, 4> blocks(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh,
                              const std::string& name) const;

 private:
  std::string encoder_;
  std::filesystem::path work_;
};

}  // namespace writers
