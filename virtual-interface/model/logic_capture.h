// The line as a logic analyser would sample it: one byte per sample, 1 for mark (idle, stop
// bits, ones), 0 for space (break, start bits, zeros), at a fixed sample rate, from the first
// break on (a decoder takes any level held since the start of a capture for a break, so the
// capture starts with a real one). sigrok reads it with
//   sigrok-cli -I binary:numchannels=1:samplerate=<rate> -i <file> -P dmx512
// Every level change falls on the sample at or after the moment the line makes it.
#ifndef VIRTUAL_INTERFACE_LOGIC_CAPTURE_H
#define VIRTUAL_INTERFACE_LOGIC_CAPTURE_H

#include <cstddef>
#include <cstdint>

#include "line_observer.h"

namespace virtual_interface {

// Receives the samples in order, a block at a time.
class SampleSink {
public:
  virtual ~SampleSink() = default;
  virtual void Take(const std::uint8_t* samples, std::size_t count) = 0;
};

class LogicCapture final : public LineObserver {
public:
  // Stops adding samples once `maxSamples` have been taken, so a forgotten capture cannot
  // fill the disk. `sink` must outlive the capture.
  LogicCapture(std::uint32_t samplesPerSecond, std::uint64_t maxSamples, SampleSink& sink);

  void BreakBegins(Nanoseconds moment) override;
  void BreakEnds(Nanoseconds moment) override;
  void Carried(const VirtualInterfaceWrite& chunk,
               const VirtualInterfaceLineSettings& settings) override;
  // Hands every sample taken so far to the sink.
  void Flush();

private:
  static constexpr std::uint8_t kMark = 1;
  static constexpr std::uint8_t kSpace = 0;
  static constexpr std::size_t kBlockSamples = std::size_t{1} << 16;

  void Character(std::uint8_t value, Nanoseconds start, const VirtualInterfaceLineSettings& line);
  // Holds `level` from the last sample taken up to (not including) the sample at `moment`.
  void Hold(std::uint8_t level, Nanoseconds moment);
  void HoldSamples(std::uint8_t level, std::uint64_t untilSample);
  std::uint64_t SampleAt(Nanoseconds moment) const;

  const std::uint32_t samplesPerSecond_;
  const std::uint64_t maxSamples_;
  SampleSink& sink_;
  bool started_ = false;
  std::uint64_t firstSample_ = 0; // the sample of the first break, on the line clock
  std::uint64_t taken_ = 0;       // samples taken since it
  // Samples not yet handed to the sink, in a fixed block: a std::vector would bring in the
  // C++ runtime's exceptions (lumivar_without_cxx_runtime says why).
  std::uint8_t pending_[kBlockSamples]{};
  std::size_t pendingCount_ = 0;
};

} // namespace virtual_interface

#endif
