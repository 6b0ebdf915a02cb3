// The setters of the real library and what the frames then carry.
#include <algorithm>
#include <cstdint>

#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;

using DllSettingsTest = DllTest;

struct StartCodeCase {
  const char* name;
  std::int32_t argument;
  std::uint8_t stored;
  std::string box;
};

void PrintTo(const StartCodeCase& c, std::ostream* out) { *out << c.name; }

class DllStartCodeTest : public DllTest, public ::testing::WithParamInterface<StartCodeCase> {};

TEST_P(DllStartCodeTest, KeepsTheLowByteAndTheFramesCarryIt) {
  const StartCodeCase& c = GetParam();
  OpenInterface();
  Script({Answer::Ok});
  EXPECT_EQ(dll.SetStartCode(c.argument), c.argument);
  EXPECT_THAT(Boxes(), ElementsAre(c.box));
  ASSERT_TRUE(WaitForFrames(device.ReadCounters().framesTotal + 2));
  EXPECT_EQ(LastCompleteFrame().startCode, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Codes, DllStartCodeTest,
                         ::testing::Values(StartCodeCase{"Above255", 300, 44,
                                                         expected::kStartCodeChangedTo44},
                                           StartCodeCase{"MinusOne", -1, 255,
                                                         expected::kStartCodeChangedTo255},
                                           StartCodeCase{"InRange", 200, 200,
                                                         expected::kStartCodeChangedTo200}),
                         [](const auto& row) { return std::string(row.param.name); });

// The pause of the default rate, which each new rate here replaces. A frame paced by it instead
// of a shorter new pause, or by both, ends at least this much later than the line time and the
// new pause; a frame paced by the new pause alone ends later than those only by the host's
// scheduling, which on a loaded machine has made both frames looked at 17 ms late. The native
// sender tests check the pause asked for to the millisecond.
constexpr std::uint64_t kReplacedPauseNs = 30'000'000;

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t pauseNs; // what the sender must wait after each frame
  std::string box;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class DllRateTest : public DllTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DllRateTest, ThePauseFollowsEveryFrame) {
  const RateCase& c = GetParam();
  OpenInterface();
  Script({Answer::Ok});
  EXPECT_EQ(dll.SetDmxRate(c.rate), c.rate);
  EXPECT_THAT(Boxes(), ElementsAre(c.box));
  const std::uint64_t from = device.ReadCounters().framesTotal;
  ASSERT_TRUE(WaitForFrames(from + 4));
  // The frame that began after the store and the one after it were paced by the new pause:
  // the shorter of them shows the pause without most of the scheduling delays.
  std::uint64_t shortestNs = UINT64_MAX;
  for (const std::uint64_t number : {from + 1, from + 2}) {
    const auto frame = device.ReadFrame(number);
    ASSERT_TRUE(frame.has_value());
    shortestNs = std::min(shortestNs, frame->periodNs);
  }
  EXPECT_GE(shortestNs, kFrameLineNs + c.pauseNs);
  EXPECT_LT(shortestNs, kFrameLineNs + c.pauseNs + kReplacedPauseNs);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, DllRateTest,
    ::testing::Values(RateCase{"Zero", 0, 0, expected::kRateChangedTo0},
                      RateCase{"Negative", -5, 0, expected::kRateChangedToMinus5},
                      RateCase{"OneSecond", 1000, 1'000'000'000, expected::kRateChangedTo1000}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
