#include "line_capture.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "logic_capture.h"

namespace virtual_interface::win32 {
namespace {

constexpr std::uint64_t kMaxSamples = std::uint64_t{256} << 20;

// The capture's samples, appended to its file.
class FileSink final : public SampleSink {
public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void Take(const std::uint8_t* samples, std::size_t count) override {
    std::fwrite(samples, 1, count, file_);
  }

private:
  std::FILE* file_;
};

std::FILE* file = nullptr;
FileSink* sink = nullptr;
LogicCapture* capture = nullptr;

} // namespace

void StartCaptureIfAsked(VirtualInterface& model) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in these processes changes the environment
  const char* path = std::getenv("LUMIVAR_VIRTUAL_CAPTURE");
  if (path == nullptr || *path == '\0') return;
  file = std::fopen(path, "wb");
  if (file == nullptr) return; // the virtual interface goes on without a capture
  sink = new (std::nothrow) FileSink(file);
  if (sink == nullptr) return;
  capture = new (std::nothrow) LogicCapture(kCaptureSampleRate, kMaxSamples, *sink);
  if (capture != nullptr) model.ObserveLine(capture);
}

void FinishCapture() {
  if (capture == nullptr) return;
  capture->Flush();
  std::fflush(file);
}

void CloseCapture() {
  delete capture;
  delete sink;
  if (file != nullptr) std::fclose(file);
}

} // namespace virtual_interface::win32
