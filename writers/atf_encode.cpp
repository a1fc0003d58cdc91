/*
 * Turns BC3 blocks into the four ATF data blocks. The index streams are packed and compressed
 * in-process by lzma1_raw_encode. The endpoint planes are written as PNM files into the work
 * directory, and the external encoder, run through the shell, converts them to JPEG XR. Each jxr
 * call reads and writes work files named after `name`, so distinct names keep calls apart.
 */
#include "writers/atf_encode.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "writers/lzma_encode.h"

namespace writers {

namespace fs = std::filesystem;

AtfEncoder::AtfEncoder(std::string encoder, fs::path work)
    : encoder_(std::move(encoder)), work_(std::move(work)) {}

Bytes AtfEncoder::jxr(const Bytes& pnm, int format, const std::string& name) const {
  const fs::path in = work_ / (name + ".pnm");
  const fs::path out = work_ / (name + ".jxr");
  write_fixture_file(in, pnm);
  // Removing any old output first means a run that writes nothing cannot pass off an earlier
  // call's file as its result.
  fs::remove(out);
  // -c passes the pixel format and -q 1 the quality setting. The encoder's stdout and stderr both
  // go to <name>.log in the work directory.
  const std::string command = "\"" + encoder_ + "\" -i \"" + in.string() + "\" -o \"" + out.string() +
                              "\" -c " + std::to_string(format) + " -q 1 > \"" +
                              (work_ / (name + ".log")).string() + "\" 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("JxrEncApp failed on " + in.string());
  std::ifstream file(out, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A failing conversion can leave an empty file behind with a zero status.
  if (bytes.size() < 16) throw std::runtime_error("JxrEncApp wrote no image for " + in.string());
  return bytes;
}

std::array<Bytes, 4> AtfEncoder::blocks(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh,
                                        const std::string& name) const {
  // The _alpha and _colour suffixes keep the two conversions of one texture from sharing work
  // files.
  return {lzma1_raw_encode(pack_alpha_indices(blocks)),
          jxr(alpha_plane_pnm(blocks, bw, bh), 2, name + "_alpha"),
          lzma1_raw_encode(pack_colour_indices(blocks)),
          jxr(colour_plane_pnm(blocks, bw, bh), 30, name + "_colour")};
}

}  // namespace writers
