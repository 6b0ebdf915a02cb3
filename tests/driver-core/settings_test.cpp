// The record at load and the frame and timing settings.
#include <cstring>

#include "core_fixture.h"

namespace {

using SettingsTest = CoreTest;

// The buffer starts as 0xAA, so the zeros can only have come from CopyFrame. No module is held
// either: the driver is loaded by the open, not when the library is attached.
TEST_F(SettingsTest, LoadGivesTheDefaultsAndTouchesNothing) {
  std::uint8_t frame[512];
  std::memset(frame, 0xAA, sizeof frame);
  library.CopyFrame(frame);
  EXPECT_EQ(std::vector<std::uint8_t>(frame, frame + 512), std::vector<std::uint8_t>(512, 0));
  EXPECT_EQ(library.State().DmxRate, 30);
  EXPECT_EQ(library.State().StartCode, 0);
  EXPECT_FALSE(library.State().InterfaceOpen);
  EXPECT_TRUE(driver().Calls().empty());
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_EQ(platform.ModulesHeld(), 0);
}

// The pattern wraps at 256, so neighbouring slots differ and a shifted or shortened copy shows.
// Slot 511 holds 511 * 7 = 3577, which is 249 in a byte. A null frame gives 0 and leaves the last
// good frame in place.
TEST_F(SettingsTest, UpdateDmxCopiesTheCallersFrameAndRefusesNull) {
  std::uint8_t frame[512];
  for (int i = 0; i < 512; ++i) {
    frame[i] = static_cast<std::uint8_t>(i * 7);
  }
  EXPECT_EQ(library.UpdateDmx(frame), 1);
  std::uint8_t kept[512];
  std::memset(frame, 0, sizeof frame); // the caller's later changes do not reach the library
  library.CopyFrame(kept);
  EXPECT_EQ(kept[1], 7);
  EXPECT_EQ(kept[511], static_cast<std::uint8_t>(511 * 7));

  EXPECT_EQ(library.UpdateDmx(nullptr), 0);
  library.CopyFrame(kept);
  EXPECT_EQ(kept[1], 7);
  EXPECT_TRUE(platform.Boxes().empty());
}

// The argument and the stored value are kept apart because a start code is cut to one byte, while
// a rate is stored as given.
struct SetterCase {
  const char* name;
  bool startCode;
  std::int32_t argument;
  std::int32_t stored;
  std::string box;
};

void PrintTo(const SetterCase& c, std::ostream* out) { *out << c.name; }

class SetterTest : public CoreTest, public ::testing::WithParamInterface<SetterCase> {};

// The setter returns what the caller passed, not what was kept: SetStartCode(300) returns 300
// although 44 is stored.
TEST_P(SetterTest, StoresConfirmsAndReturnsItsArgument) {
  const SetterCase& c = GetParam();
  const std::int32_t result =
      c.startCode ? library.SetStartCode(c.argument) : library.SetDmxRate(c.argument);
  EXPECT_EQ(result, c.argument);
  EXPECT_EQ(c.startCode ? library.State().StartCode.load() : library.State().DmxRate.load(),
            c.stored);
  EXPECT_EQ(platform.BoxTexts(), std::vector<std::string>{c.box});
}

// The start code keeps the low eight bits: 300 - 256 = 44, and -1 becomes 255. A rate of -5 is
// stored unchanged; the sender treats it as no pause when it uses it.
INSTANTIATE_TEST_SUITE_P(
    Values, SetterTest,
    ::testing::Values(
        SetterCase{"RateZero", false, 0, 0, expected::kRateChangedTo0},
        SetterCase{"RateSecond", false, 1000, 1000, expected::kRateChangedTo1000},
        SetterCase{"RateNegative", false, -5, -5, expected::kRateChangedToMinus5},
        SetterCase{"StartCodeAbove255", true, 300, 44, expected::kStartCodeChangedTo44},
        SetterCase{"StartCodeMinusOne", true, -1, 255, expected::kStartCodeChangedTo255},
        SetterCase{"StartCodeInRange", true, 200, 200, expected::kStartCodeChangedTo200}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
