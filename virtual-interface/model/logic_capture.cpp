/*
 * Draws the line's breaks and characters as evenly spaced level samples, handed to a sink in
 * blocks. Each event calls Hold with the level the line has had up to a moment, and HoldSamples
 * adds the samples still missing until then, so events must come in line order. Sample 0 is at the
 * first break; a part-filled block goes out only with Flush.
 */
#include "logic_capture.h"

namespace virtual_interface {
namespace {

// The parity bit FT_SetDataCharacteristics's parity code asks for after `value`.
std::uint8_t ParityBit(std::uint8_t parity, std::uint8_t value, std::uint8_t dataBits) {
  // Value 3 in 8 data bits has 2 ones: odd parity gives 1, even gives 0.
  unsigned ones = 0;
  for (std::uint8_t bit = 0; bit < dataBits; ++bit) ones += (value >> bit) & 1u;
  switch (parity) {
  case 1: return static_cast<std::uint8_t>((ones + 1) % 2); // odd
  case 2: return static_cast<std::uint8_t>(ones % 2);       // even
  case 3: return 1;                                          // mark
  default: return 0;                                         // space
  }
}

} // namespace

LogicCapture::LogicCapture(std::uint32_t samplesPerSecond, std::uint64_t maxSamples,
                           SampleSink& sink)
    : samplesPerSecond_(samplesPerSecond), maxSamples_(maxSamples), sink_(sink) {}

void LogicCapture::BreakBegins(Nanoseconds moment) {
  if (!started_) {
    started_ = true;
    firstSample_ = SampleAt(moment);
  }
  // The line rested at mark until this break. For the first break this adds nothing, as the
  // capture starts here.
  Hold(kMark, moment);
}

void LogicCapture::BreakEnds(Nanoseconds moment) { Hold(kSpace, moment); }

void LogicCapture::Carried(const VirtualInterfaceWrite& chunk,
                           const VirtualInterfaceLineSettings& settings) {
  if (!started_) return;
  for (std::uint32_t i = 0; i < chunk.byteCount; ++i) {
    const Nanoseconds start =
        chunk.startNs + VirtualInterfaceLineTimeNs(chunk.baudRate, chunk.bitsPerCharacter, i);
    Character(chunk.bytes[i], start, settings);
  }
}

void LogicCapture::Character(std::uint8_t value, Nanoseconds start,
                             const VirtualInterfaceLineSettings& line) {
  Hold(kMark, start);
  // Each bit holds its level until its end, `bits` bit times after the start.
  std::uint64_t bits = 0;
  // Bit ends are counted from the character's start, so rounding does not build up.
  const auto bit = [&](std::uint8_t level) {
    Hold(level, start + VirtualInterfaceLineTimeNs(line.baudRate, 1, ++bits));
  };
  bit(kSpace);
  for (std::uint8_t data = 0; data < line.dataBits; ++data) {
    bit(static_cast<std::uint8_t>((value >> data) & 1u));
  }
  if (line.parity != VI_PARITY_NONE) bit(ParityBit(line.parity, value, line.dataBits));
  for (std::uint8_t stop = 0; stop < line.stopBits; ++stop) bit(kMark);
}

void LogicCapture::Hold(std::uint8_t level, Nanoseconds moment) {
  if (!started_) return;
  HoldSamples(level, SampleAt(moment) - firstSample_);
}

void LogicCapture::HoldSamples(std::uint8_t level, std::uint64_t untilSample) {
  // A moment already sampled adds nothing, and samples beyond maxSamples_ are dropped.
  for (; taken_ < untilSample && taken_ < maxSamples_; ++taken_) {
    pending_[pendingCount_++] = level;
    if (pendingCount_ == kBlockSamples) Flush();
  }
}

std::uint64_t LogicCapture::SampleAt(Nanoseconds moment) const {
  const std::uint64_t perSecond = 1'000'000'000;
  // Whole seconds and the rest are scaled apart to keep the products within 64 bits: 1000 s at 24
  // MHz would reach 2.4e19 in one go. At 1000 samples a second, 1.5 s gives 1000 + 500.
  return moment / perSecond * samplesPerSecond_ + moment % perSecond * samplesPerSecond_ / perSecond;
}

void LogicCapture::Flush() {
  if (pendingCount_ > 0) sink_.Take(pending_, pendingCount_);
  pendingCount_ = 0;
}

} // namespace virtual_interface
