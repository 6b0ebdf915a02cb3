// The setters of the real library and what the frames then carry.
#include <algorithm>
#include <cstdint>

#include "dll_fixture.h"
#include "frame_pacing.h"
#include "timer_calls.h"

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

// The pause of the default rate, which each new rate here replaces, as the sender arms its
// timer for it.
constexpr LONGLONG kDefaultPauseDue = RelativeDueTime(30);

// The due times the sender armed its pause timer for so far, in order.
std::vector<LONGLONG> PausesArmed() {
  std::vector<LONGLONG> dues;
  for (const TimerCall& call : RecordedTimerCalls()) {
    if (call.kind == TimerCallKind::ArmTimer) dues.push_back(call.argument);
  }
  return dues;
}

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t pauseNs; // what the sender must wait after each frame
  std::string box;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class DllRateTest : public DllTest, public ::testing::WithParamInterface<RateCase> {};

// The frames begun after the store were paced by the new rate (frame_pacing.h): in none did
// the sender wait less than its pause between its calls, and in one of four at least not more
// than a few milliseconds beyond it, which the default pause or a stray wait in every frame
// would pass. A frame's period alone bounds nothing from above: with both Windows suites
// running, two frames in a row here ended 54 ms after their line time and a pause of one
// second, most of it the virtual interface's own waits ending late. What the sender paused for
// is also read from the timer it armed: one pause a frame at most, those of the default rate
// only after frames that began before the store, and the new rate's (or none) from then on.
TEST_P(DllRateTest, ThePauseFollowsEveryFrame) {
  const RateCase& c = GetParam();
  RecordTimerCalls(dll.Module(), PausePath::OnTheTimer);
  OpenInterface();
  Script({Answer::Ok});
  EXPECT_EQ(dll.SetDmxRate(c.rate), c.rate);
  EXPECT_THAT(Boxes(), ElementsAre(c.box));
  const std::uint64_t from = device.ReadCounters().framesTotal;
  ASSERT_TRUE(WaitForFrames(from + 4));
  const std::vector<LONGLONG> pauses = PausesArmed();
  const std::uint64_t framesBegun = device.ReadCounters().framesTotal; // read after the pauses

  ExpectFramesPacedBy(device, from, 4, c.pauseNs); // all complete, and begun after the store
  EXPECT_LE(pauses.size(), framesBegun) << "pauses, for " << framesBegun << " frames";
  const auto firstNew = std::find_if(pauses.begin(), pauses.end(),
                                     [](LONGLONG due) { return due != kDefaultPauseDue; });
  EXPECT_LE(static_cast<std::uint64_t>(firstNew - pauses.begin()), from)
      << "pauses of the default rate, for " << from << " frames begun before the store";
  const std::vector<LONGLONG> newPauses(firstNew, pauses.end());
  if (c.pauseNs == 0) {
    EXPECT_THAT(newPauses, ::testing::IsEmpty()) << "a pause is made for no pause";
  } else {
    // Frames from, from + 1 and from + 2 have had their pauses.
    EXPECT_GE(newPauses.size(), 3u);
    EXPECT_THAT(newPauses, ::testing::Each(RelativeDueTime(c.rate)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, DllRateTest,
    ::testing::Values(RateCase{"Zero", 0, 0, expected::kRateChangedTo0},
                      RateCase{"Negative", -5, 0, expected::kRateChangedToMinus5},
                      RateCase{"OneSecond", 1000, 1'000'000'000, expected::kRateChangedTo1000}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
