// The setters of the real library and what the frames then carry.
#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;

using DllSettingsTest = DllTest;

struct StartCodeCase {
  const char* name;
  std::int32_t argument;
  std::uint8_t stored;
};

void PrintTo(const StartCodeCase& c, std::ostream* out) { *out << c.name; }

class DllStartCodeTest : public DllTest, public ::testing::WithParamInterface<StartCodeCase> {};

TEST_P(DllStartCodeTest, KeepsTheLowByteAndTheFramesCarryIt) {
  const StartCodeCase c = GetParam();
  OpenInterface();
  Script({Answer::Ok});
  EXPECT_EQ(dll.SetStartCode(c.argument), c.argument);
  EXPECT_THAT(Boxes(), ElementsAre("Change StartCode Value / Changed to " + std::to_string(c.stored)));
  ASSERT_TRUE(WaitForFrames(device.ReadCounters().framesTotal + 2));
  EXPECT_EQ(LastCompleteFrame().startCode, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Codes, DllStartCodeTest,
                         ::testing::Values(StartCodeCase{"Above255", 300, 44},
                                           StartCodeCase{"MinusOne", -1, 255},
                                           StartCodeCase{"InRange", 200, 200}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t leastPeriodNs; // the 513 slots take 22.572 ms; the pause comes on top
  const char* box;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class DllRateTest : public DllTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DllRateTest, ThePauseFollowsEveryFrame) {
  const RateCase c = GetParam();
  OpenInterface();
  Script({Answer::Ok});
  EXPECT_EQ(dll.SetDmxRate(c.rate), c.rate);
  EXPECT_THAT(Boxes(), ElementsAre(c.box));
  const std::uint64_t from = device.ReadCounters().framesTotal;
  ASSERT_TRUE(WaitForFrames(from + 3));
  // The frame that began after the store and the one after it were paced by the new pause.
  const auto frame = device.ReadFrame(from + 1);
  ASSERT_TRUE(frame.has_value());
  EXPECT_GE(frame->periodNs, c.leastPeriodNs);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, DllRateTest,
    ::testing::Values(RateCase{"Zero", 0, 22'572'000, "Change Rate Value / Changed to 0"},
                      RateCase{"Negative", -5, 22'572'000, "Change Rate Value / Changed to -5"},
                      RateCase{"OneSecond", 1000, 1'022'572'000,
                               "Change Rate Value / Changed to 1000"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
