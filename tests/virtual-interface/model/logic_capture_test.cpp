// The line as logic samples: a DMX frame sent on the model comes out as the runs of mark and
// space a logic analyser would see, at 4 MHz (16 samples a bit at 250000 baud).
#include <vector>

#include "dmx_sender.h"
#include "logic_capture.h"
#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

constexpr std::uint32_t kSampleRate = 4'000'000;
constexpr std::uint64_t kSamplesPerBit = 16;

struct LevelRun {
  std::uint8_t level;
  std::uint64_t length;
  bool operator==(const LevelRun& other) const {
    return level == other.level && length == other.length;
  }
};

std::ostream& operator<<(std::ostream& out, const LevelRun& run) {
  return out << (run.level ? "mark " : "space ") << run.length;
}

std::vector<LevelRun> Runs(const std::vector<std::uint8_t>& samples) {
  std::vector<LevelRun> runs;
  for (std::uint8_t sample : samples) {
    if (runs.empty() || runs.back().level != sample) runs.push_back({sample, 0});
    ++runs.back().length;
  }
  return runs;
}

// Keeps every sample it is handed.
struct KeptSamples final : SampleSink {
  void Take(const std::uint8_t* block, std::size_t count) override {
    samples.insert(samples.end(), block, block + count);
  }
  std::vector<std::uint8_t> samples;
};

class VirtualInterfaceModelLogicCapture : public ModelTest {
protected:
  void SetUp() override { device->ObserveLine(&capture); }
  void TearDown() override { device->ObserveLine(nullptr); }

  KeptSamples kept;
  LogicCapture capture{kSampleRate, 1'000'000, kept};
};

TEST_F(VirtualInterfaceModelLogicCapture, AFrameComesOutAsBreakMarkAndCharacters) {
  // The fake host's clock moves only with line time: the marks after the break and after the
  // start code are the transfer times of the two writes.
  const d2xx::Handle handle = OpenForDmx(*device);
  Slots slots{};
  slots[0] = 0xFF;
  slots[1] = 0x01;
  SendFrame(*device, handle, 0x00, slots);
  capture.Flush();

  const std::vector<LevelRun> runs = Runs(kept.samples);
  ASSERT_GE(runs.size(), 8u);
  const std::uint64_t breakSamples = kDefaultControlCallTime * kSampleRate / 1'000'000'000;
  const std::uint64_t transferSamples = kWriteTransferTime * kSampleRate / 1'000'000'000;
  const std::vector<LevelRun> expected = {
      {0, breakSamples},         // the break, from break-on's end to break-off's
      {1, transferSamples},      // the mark after break
      {0, kSamplesPerBit * 9},   // start code 0: start bit and eight zeros
      {1, kSamplesPerBit * 2 + transferSamples}, // its two stop bits, then the mark
      {0, kSamplesPerBit},       // slot 1 (0xFF): start bit
      {1, kSamplesPerBit * 10},  // eight ones and two stop bits
      {0, kSamplesPerBit},       // slot 2 (0x01): start bit
      {1, kSamplesPerBit},       // bit 0, first on the line
  };
  EXPECT_EQ(std::vector<LevelRun>(runs.begin(), runs.begin() + 8), expected);
}

TEST_F(VirtualInterfaceModelLogicCapture, StopsAtItsLimit) {
  LogicCapture small{kSampleRate, 100, kept};
  device->ObserveLine(&small);
  const d2xx::Handle handle = OpenForDmx(*device);
  SendFrame(*device, handle, 0, SlotPattern(1));
  small.Flush();
  EXPECT_EQ(kept.samples.size(), 100u);
}

} // namespace
} // namespace virtual_interface::testing
