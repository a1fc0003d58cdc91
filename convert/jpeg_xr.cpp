// JPEG XR planes through the reference library's glue layer. Its header defines macros such as
// min, max, Test and Call, so it stays in this one file and is included after everything else.
//
// The library does not survive hostile streams (it reads outside its tables on corrupt entropy
// data), so each plane is decoded in a forked copy of this process that writes the pixels into
// shared memory: a crash there, or a decoder that never finishes, becomes the error
// "JPEG XR: decode" instead of taking the converter down. No other program is started. When the
// child cannot be run at all the error is "JPEG XR: cannot run the decoder: REASON".
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/child_process.h"
#include "convert/texture_decoders.h"

#include <JXRGlue.h>
#undef min
#undef max

namespace convert {

using namespace files;

extern "C" ERR CreateWS_Memory(struct WMPStream** ppWS, void* pv, size_t cb);

namespace {

// Processor time a decoding child may use: far above what the largest plane takes, even on a slow
// handheld, so only a decoder stuck in a loop on a hostile stream reaches it.
constexpr unsigned kDecodeCpuSeconds = 300;

constexpr const char* kCannotRun = "JPEG XR: cannot run the decoder: ";

enum Outcome : int32_t { kDecoded = 0, kStepFailed = 1, kWrongSize = 2 };

const char* const kSteps[] = {"stream", "decoder init", "unexpected pixel format", "decode"};
enum Step : int32_t { kStream = 0, kDecoderInit = 1, kPixelFormat = 2, kDecode = 3 };

// What the decoding child reports; it lies at the start of the shared mapping, the pixels follow.
struct Report {
  int32_t outcome = kStepFailed;
  int32_t step = kDecode;
  int32_t width = 0;
  int32_t height = 0;
};

class Decoder {
 public:
  ~Decoder() { release(); }

  // The library sets up its codec state inside Copy and tears it down only once the last row is
  // decoded; a stream that fails half-way would leave that state behind.
  void end_failed_decode() {
    if (decoder_ == nullptr) return;
    if (decoder_->WMP.ctxSC != nullptr) ImageStrDecTerm(decoder_->WMP.ctxSC);
    decoder_->WMP.ctxSC = nullptr;
    if (decoder_->WMP.bHasAlpha && decoder_->WMP.ctxSC_Alpha != nullptr)
      ImageStrDecTerm(decoder_->WMP.ctxSC_Alpha);
    decoder_->WMP.ctxSC_Alpha = nullptr;
  }

  void release() {
    if (decoder_ != nullptr) decoder_->Release(&decoder_);
    decoder_ = nullptr;
    if (stream_ != nullptr) stream_->Close(&stream_);
    stream_ = nullptr;
  }

  std::vector<uint8_t> buffer_;
  WMPStream* stream_ = nullptr;
  PKImageDecode* decoder_ = nullptr;
};

// Decodes into `pixels`, which holds expected_width x expected_height pixels, and fills report.
void decode_plane(const uint8_t* data, std::size_t length, const PKPixelFormatGUID& wanted,
                  int32_t bytes_per_pixel, int32_t expected_width, int32_t expected_height, uint8_t* pixels,
                  Report& report) {
  Decoder d;
  report.outcome = kStepFailed;
  d.buffer_.assign(data, data + length);
  if (d.buffer_.empty()) d.buffer_.push_back(0);  // the library wants a real buffer even for no data
  report.step = kStream;
  if (CreateWS_Memory(&d.stream_, d.buffer_.data(), length) < 0) {
    d.stream_ = nullptr;
    return;
  }
  report.step = kDecoderInit;
  if (PKImageDecode_Create_WMP(&d.decoder_) < 0) {
    d.decoder_ = nullptr;
    return;
  }
  if (d.decoder_->Initialize(d.decoder_, d.stream_) < 0) return;

  report.step = kPixelFormat;
  PKPixelFormatGUID actual;
  if (d.decoder_->GetPixelFormat(d.decoder_, &actual) < 0 ||
      std::memcmp(&actual, &wanted, sizeof actual) != 0)
    return;

  report.step = kDecode;
  I32 width = 0;
  I32 height = 0;
  if (d.decoder_->GetSize(d.decoder_, &width, &height) < 0) return;
  // Refuse a plane of the wrong size before anything is decoded into the buffer.
  if (width <= 0 || height <= 0 || width != expected_width || height != expected_height) {
    report.outcome = kWrongSize;
    report.width = width;
    report.height = height;
    return;
  }
  const PKRect rect = {0, 0, width, height};
  const U32 stride = static_cast<U32>(width) * static_cast<U32>(bytes_per_pixel);
  if (d.decoder_->Copy(d.decoder_, &rect, pixels, stride) < 0) {
    d.end_failed_decode();
    return;
  }
  report.outcome = kDecoded;
  report.width = width;
  report.height = height;
}

// What the decoding child needs; the Report and the pixels lie in `shared`.
struct ChildJob {
  const uint8_t* data;
  std::size_t length;
  const PKPixelFormatGUID* wanted;
  int32_t bytes_per_pixel;
  int32_t expected_width;
  int32_t expected_height;
  void* shared;
};

void decoding_child(void* context) {
  const ChildJob& job = *static_cast<const ChildJob*>(context);
  auto* report = static_cast<Report*>(job.shared);
  try {
    decode_plane(job.data, job.length, *job.wanted, job.bytes_per_pixel, job.expected_width,
                 job.expected_height, static_cast<uint8_t*>(job.shared) + sizeof(Report), *report);
  } catch (...) {
    report->outcome = kStepFailed;
  }
}

}  // namespace

JpegXrPlane decode_jpeg_xr_plane(const uint8_t* data, std::size_t length, JpegXrFormat format,
                                 int32_t expected_width, int32_t expected_height) {
  const PKPixelFormatGUID& wanted =
      format == JpegXrFormat::Gray8 ? GUID_PKPixelFormat8bppGray : GUID_PKPixelFormat16bppRGB565;
  const int32_t bytes_per_pixel = format == JpegXrFormat::Gray8 ? 1 : 2;
  const uint64_t plane_bytes = expected_width > 0 && expected_height > 0
                                   ? uint64_t{static_cast<uint32_t>(expected_width)} *
                                         static_cast<uint32_t>(expected_height) *
                                         static_cast<uint32_t>(bytes_per_pixel)
                                   : 0;
  if (plane_bytes > (uint64_t{1} << 30)) throw std::runtime_error("JPEG XR: decode");
  const std::size_t map_size = sizeof(Report) + static_cast<std::size_t>(plane_bytes);

  // Failures to set up or run the child say nothing about the data: they get their own message.
  void* shared = mmap(nullptr, map_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    throw std::runtime_error(std::string(kCannotRun) + "shared memory: " + std::strerror(errno));
  }
  *static_cast<Report*>(shared) = Report{};
  ChildJob job{data, length, &wanted, bytes_per_pixel, expected_width, expected_height, shared};
  bool exited = false;
  try {
    exited = run_in_child(decoding_child, &job, kDecodeCpuSeconds);
  } catch (const std::runtime_error& e) {
    munmap(shared, map_size);
    throw std::runtime_error(kCannotRun + std::string(e.what()));
  }
  const Report report = *static_cast<const Report*>(shared);

  JpegXrPlane plane;
  if (exited && report.outcome == kDecoded) {
    plane.width = report.width;
    plane.height = report.height;
    plane.bytes_per_pixel = bytes_per_pixel;
    const auto* pixels = static_cast<const uint8_t*>(shared) + sizeof(Report);
    plane.pixels.assign(pixels, pixels + plane_bytes);
  }
  munmap(shared, map_size);
  if (!exited) throw std::runtime_error("JPEG XR: decode");
  if (report.outcome == kWrongSize) {
    throw std::runtime_error("ATF: endpoint plane " + std::to_string(report.width) + "x" +
                             std::to_string(report.height));
  }
  if (report.outcome != kDecoded) {
    const int32_t step = report.step >= kStream && report.step <= kDecode ? report.step : kDecode;
    throw std::runtime_error(std::string("JPEG XR: ") + kSteps[step]);
  }
  return plane;
}

}  // namespace convert
