// Decoding a 2048 x 2048 ATF texture and PNG image, and the parts of the ATF decoding on their
// own; throughput is counted in bytes of RGBA output per second of real time (the JPEG XR planes
// are decoded in a child process, whose CPU time the process itself does not see).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/texture_decoders.h"

using namespace convert;

namespace {

constexpr uint32_t kSide = 2048;
constexpr int64_t kRgbaBytes = int64_t{kSide} * kSide * 4;

std::vector<uint8_t> input(const std::string& name) {
  std::ifstream in(std::string(KORVANEL_CONVERT_FIXTURES) + "/bench/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw std::runtime_error("missing benchmark input " + name);
  return bytes;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The four blocks of an ATF file (lengths are exact in the benchmark input).
struct AtfBlocks {
  std::vector<uint8_t> file;
  const uint8_t* data[4];
  std::size_t size[4];
};

AtfBlocks atf_blocks() {
  AtfBlocks b;
  b.file = input("texture2048.atf");
  std::size_t pos = 16;
  for (int i = 0; i < 4; ++i) {
    b.size[i] = be32(&b.file[pos]);
    b.data[i] = &b.file[pos + 4];
    pos += 4 + b.size[i];
  }
  return b;
}

void BM_DecodeAtf2048(benchmark::State& state) {
  const std::vector<uint8_t> file = input("texture2048.atf");
  for (auto _ : state)
    benchmark::DoNotOptimize(decode_atf_texture(file.data(), file.size()));
  state.SetBytesProcessed(state.iterations() * kRgbaBytes);
}
BENCHMARK(BM_DecodeAtf2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodePng2048(benchmark::State& state) {
  const std::vector<uint8_t> file = input("picture2048.png");
  for (auto _ : state)
    benchmark::DoNotOptimize(decode_png_image(file.data(), file.size()));
  state.SetBytesProcessed(state.iterations() * kRgbaBytes);
}
BENCHMARK(BM_DecodePng2048)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the ATF decoding: index streams, endpoint planes, and the BC3 expansion.
constexpr uint32_t kBlocks = kSide / 4;
constexpr std::size_t kBlockCount = std::size_t{kBlocks} * kBlocks;

void BM_AtfIndexStreams2048(benchmark::State& state) {
  const AtfBlocks b = atf_blocks();
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode_atf_lzma_block(b.data[0], b.size[0], kBlockCount * 6));
    benchmark::DoNotOptimize(decode_atf_lzma_block(b.data[2], b.size[2], kBlockCount * 4));
  }
  state.SetBytesProcessed(state.iterations() * kRgbaBytes);
}
BENCHMARK(BM_AtfIndexStreams2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AtfEndpointPlanes2048(benchmark::State& state) {
  const AtfBlocks b = atf_blocks();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        decode_jpeg_xr_plane(b.data[1], b.size[1], JpegXrFormat::Gray8, kBlocks, 2 * kBlocks));
    benchmark::DoNotOptimize(
        decode_jpeg_xr_plane(b.data[3], b.size[3], JpegXrFormat::Rgb565, kBlocks, 2 * kBlocks));
  }
  state.SetBytesProcessed(state.iterations() * kRgbaBytes);
}
BENCHMARK(BM_AtfEndpointPlanes2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bc3Expansion2048(benchmark::State& state) {
  const AtfBlocks b = atf_blocks();
  const std::vector<uint8_t> alpha_indices = decode_atf_lzma_block(b.data[0], b.size[0], kBlockCount * 6);
  const std::vector<uint8_t> colour_indices = decode_atf_lzma_block(b.data[2], b.size[2], kBlockCount * 4);
  const JpegXrPlane alpha =
      decode_jpeg_xr_plane(b.data[1], b.size[1], JpegXrFormat::Gray8, kBlocks, 2 * kBlocks);
  const JpegXrPlane colour =
      decode_jpeg_xr_plane(b.data[3], b.size[3], JpegXrFormat::Rgb565, kBlocks, 2 * kBlocks);
  std::vector<uint8_t> out(static_cast<std::size_t>(kRgbaBytes));
  for (auto _ : state) {
    expand_bc3_blocks(alpha_indices.data(), alpha.pixels.data(), colour_indices.data(), colour.pixels.data(),
                      kBlocks, kBlocks, out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kRgbaBytes);
}
BENCHMARK(BM_Bc3Expansion2048)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
