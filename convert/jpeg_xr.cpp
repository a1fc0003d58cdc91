// JPEG XR planes through the reference library's glue layer. Its header defines macros such as
// min, max, Test and Call, so it stays in this one file and is included after everything else.
//
// The library does not survive hostile streams (it reads outside its tables on corrupt entropy
// data), so each plane is decoded in a forked copy of this process that writes the pixels into
// shared memory: a crash there becomes the error "JPEG XR: decode" instead of taking the
// converter down. No other program is started.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/texture_decoders.h"

#include <JXRGlue.h>
#undef min
#undef max

extern "C" ERR CreateWS_Memory(struct WMPStream** ppWS, void* pv, size_t cb);

// Present only in sanitizer builds; a crash of the decoding child must not run the parent's
// death callbacks (a fuzzer would record the input as its own crash).
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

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

[[noreturn]] void decoding_child(const uint8_t* data, std::size_t length, const PKPixelFormatGUID& wanted,
                                 int32_t bytes_per_pixel, int32_t expected_width, int32_t expected_height,
                                 void* shared) {
  // A crash or failed assertion here only ends this child: no handler of the parent (sanitizer
  // reports, a fuzzer's crash recording) may run for it.
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    std::signal(signal, SIG_DFL);
  // The library prints notes on unknown tags; they must not mix with the converter's output.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  auto* report = static_cast<Report*>(shared);
  try {
    decode_plane(data, length, wanted, bytes_per_pixel, expected_width, expected_height,
                 static_cast<uint8_t*>(shared) + sizeof(Report), *report);
  } catch (...) {
    report->outcome = kStepFailed;
  }
  _exit(0);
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

  void* shared = mmap(nullptr, map_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw std::runtime_error("JPEG XR: decode");
  *static_cast<Report*>(shared) = Report{};
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t child = fork();
  if (child == 0) {
    decoding_child(data, length, wanted, bytes_per_pixel, expected_width, expected_height, shared);
  }
  int status = 0;
  bool exited = false;
  if (child > 0) {
    pid_t waited;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    exited = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
