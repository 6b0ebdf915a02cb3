// What the tester hands the library: the send step of "Update Once", slider drags and other
// moves, auto-send on and off, and the numbers of the text boxes; against the recording
// stand-in library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "call_record.h"
#include "test_folders.h"
#include "tester_process.h"

namespace recorded {

// Names in a failure's listing of calls.
void PrintTo(Export called, std::ostream* out) {
  constexpr const char* kNames[] = {"Lumivar", "CloseDmx", "UpdateDmx", "SetDmxRate",
                                    "SetStartCode"};
  *out << kNames[static_cast<std::size_t>(called)];
}

} // namespace recorded

namespace {

using recorded::Export;

// A frame as its levels that are not zero, index to level: short to read in a failure.
using Levels = std::map<int, int>;

Levels FrameOf(const recorded::Call& call) {
  Levels levels;
  for (std::uint32_t index = 0; index < recorded::kFrameBytes; ++index) {
    if (call.frame[index] != 0) {
      levels[static_cast<int>(index)] = call.frame[index];
    }
  }
  return levels;
}

std::vector<Export> ExportsOf(const std::vector<recorded::Call>& calls) {
  std::vector<Export> exports;
  exports.reserve(calls.size());
  for (const recorded::Call& call : calls) {
    exports.push_back(call.called);
  }
  return exports;
}

class TesterSendTest : public ::testing::Test {
protected:
  // Presses "Update Once" and gives back the frame of the UpdateDmx call it made, which must be
  // the one call after those the test has accounted for: a stray call before the press,
  // however shortly before, shows as one call too many.
  Levels UpdateOnce() {
    const std::size_t before = accountedCalls;
    tester.Click(tab::kUpdateOnce);
    EXPECT_TRUE(record.WaitForCalls(before + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // room for a wrong second call
    const std::vector<recorded::Call> calls = record.Calls();
    accountedCalls = calls.size();
    EXPECT_THAT(ExportsOf(calls), ::testing::SizeIs(before + 1));
    if (calls.size() <= before) {
      return {};
    }
    EXPECT_EQ(calls[before].called, Export::UpdateDmx);
    return FrameOf(calls[before]);
  }
  std::size_t UpdateDmxCalls() const { return record.CallsOf(Export::UpdateDmx).size(); }

  CallRecord record;
  TesterProcess tester{TestFolder("recording")};
  std::size_t accountedCalls = 0; // the calls the test has expected so far
};

TEST_F(TesterSendTest, UpdateOnceRightAfterStartHands512Zeros) {
  EXPECT_EQ(UpdateOnce(), Levels{});
  EXPECT_EQ(record.Loads(), 1) << "loaded at the first call";
}

TEST_F(TesterSendTest, Slider0DraggedToTheTopSendsFullOnTheFirstSlotAtTheNextUpdate) {
  tester.Drag(0, 0);
  EXPECT_TRUE(record.Calls().empty()) << "a drag sends nothing";
  EXPECT_EQ(UpdateOnce(), Levels({{0, 255}}));
}

TEST_F(TesterSendTest, Slider5MovedByArrowTroughAndKeyIsPickedUpByTheNextUpdate) {
  tester.Move(5, SB_LINEUP, 254); // arrow, or the up key
  tester.Move(5, SB_PAGEUP, 253); // a click in the trough moves one position as well
  tester.Move(5, SB_LINEUP, 252);
  EXPECT_TRUE(record.Calls().empty());
  EXPECT_EQ(UpdateOnce(), Levels({{5, 3}}));
  tester.Move(5, SB_TOP, 0); // Home
  EXPECT_EQ(UpdateOnce(), Levels({{5, 255}}));
}

// The send step reads sliders 0 to 11 only: slider 12 reaches the frame by a drag alone.
TEST_F(TesterSendTest, Slider12OnlyByDrag) {
  tester.Move(12, SB_LINEUP, 254);
  EXPECT_EQ(UpdateOnce(), Levels{}) << "moved by its arrow before any drag";

  tester.Drag(12, 0);
  EXPECT_EQ(record.Calls().size(), 1u) << "a drag sends nothing";
  EXPECT_EQ(UpdateOnce(), Levels({{12, 255}}));

  tester.Move(12, SB_LINEDOWN, 1);
  tester.Move(12, SB_PAGEDOWN, 2);
  tester.Move(12, SB_BOTTOM, 255); // End
  EXPECT_EQ(UpdateOnce(), Levels({{12, 255}})) << "as the drag left it";

  tester.Drag(12, 55);
  EXPECT_EQ(UpdateOnce(), Levels({{12, 200}}));
}

TEST_F(TesterSendTest, DragsOfManySlidersSendNothingAndTheNextUpdateCarriesThemAll) {
  const std::map<int, int> positions = {{0, 254}, {3, 128}, {7, 0}, {11, 1}, {12, 100}};
  for (const auto& [index, position] : positions) {
    tester.Drag(index, position);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(record.Calls().empty());
  EXPECT_EQ(UpdateOnce(), Levels({{0, 1}, {3, 127}, {7, 255}, {11, 254}, {12, 155}}));
}

TEST_F(TesterSendTest, AutoSendOnDisablesUpdateOnceAndTicksCarryTheSliders) {
  tester.Click(tab::kEnableAutoSend);
  ASSERT_TRUE(WaitFor([&] { return !tester.Enabled(tab::kUpdateOnce); }));
  EXPECT_TRUE(tester.Enabled(tab::kEnableAutoSend));
  EXPECT_TRUE(tester.Enabled(tab::kDisableAutoSend));
  ASSERT_TRUE(record.WaitForCalls(3));
  EXPECT_EQ(FrameOf(record.Calls().front()), Levels{});

  tester.Move(2, SB_TOP, 0);
  ASSERT_TRUE(WaitFor([&] {
    return FrameOf(record.Calls().back()) == Levels({{2, 255}});
  })) << "a tick picks up the new position";
  EXPECT_THAT(ExportsOf(record.Calls()), ::testing::Each(Export::UpdateDmx));
}

TEST_F(TesterSendTest, AutoSendOffStopsTheTicksAndEnablesUpdateOnce) {
  tester.Click(tab::kEnableAutoSend);
  ASSERT_TRUE(record.WaitForCalls(2));
  tester.Click(tab::kDisableAutoSend);
  ASSERT_TRUE(WaitFor([&] { return tester.Enabled(tab::kUpdateOnce); }));
  const std::size_t ticks = UpdateDmxCalls();
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // seven ticks' time
  EXPECT_EQ(UpdateDmxCalls(), ticks);
  accountedCalls = record.Calls().size();
  EXPECT_EQ(UpdateOnce(), Levels{});
}

TEST_F(TesterSendTest, EnablingTwiceLeavesAutoSendOnAndOneDisableStopsIt) {
  tester.Click(tab::kEnableAutoSend);
  tester.Click(tab::kEnableAutoSend);
  ASSERT_TRUE(record.WaitForCalls(3));
  EXPECT_FALSE(tester.Enabled(tab::kUpdateOnce));
  tester.Click(tab::kDisableAutoSend);
  ASSERT_TRUE(WaitFor([&] { return tester.Enabled(tab::kUpdateOnce); }));
  const std::size_t ticks = UpdateDmxCalls();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(UpdateDmxCalls(), ticks);
}

// While a button's call is inside the library, as when the library's box is up, the ticks
// make no call; they go on once it has returned.
TEST_F(TesterSendTest, TicksWaitWhileAButtonsCallIsInTheLibrary) {
  record.HoldBoxedCalls(true);
  tester.Click(tab::kEnableAutoSend);
  ASSERT_TRUE(record.WaitForCalls(2));
  tester.Click(tab::kSetDmxRate);
  ASSERT_TRUE(WaitFor([&] { return record.CallsOf(Export::SetDmxRate).size() == 1; }));
  const std::size_t ticks = UpdateDmxCalls();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(UpdateDmxCalls(), ticks);

  record.HoldBoxedCalls(false);
  EXPECT_TRUE(WaitFor([&] { return UpdateDmxCalls() >= ticks + 2; }));
}

// The number a setter gets from its text box.
struct TextBoxCase {
  const char* name;
  int box;                              // tab order of the text box
  int setter;                           // tab order of its button
  std::optional<std::string> text;      // as at start when none
  std::optional<std::int32_t> argument; // none: out of range, the setter is not called
};

void PrintTo(const TextBoxCase& c, std::ostream* out) { *out << c.name; }

class TesterTextBoxTest : public TesterSendTest,
                          public ::testing::WithParamInterface<TextBoxCase> {};

std::string OutOfRangeText(const std::string& setter) {
  return "The number for " + setter +
         " is out of range.\r\rIt must be a whole number from "
         "-2147483648 to 2147483647. " +
         setter + " was not called.";
}

TEST_P(TesterTextBoxTest, TheSetterGetsTheNumberRead) {
  const TextBoxCase& c = GetParam();
  const bool rate = c.setter == tab::kSetDmxRate;
  if (c.text) {
    tester.SetText(c.box, *c.text);
  }
  tester.Click(c.setter);
  if (c.argument) {
    ASSERT_TRUE(record.WaitForCalls(1));
    const recorded::Call call = record.Calls().front();
    EXPECT_EQ(call.called, rate ? Export::SetDmxRate : Export::SetStartCode);
    EXPECT_EQ(call.argument, *c.argument);
    EXPECT_EQ(record.Calls().size(), 1u);
    return;
  }
  const std::optional<ProcessBox> box = tester.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Lumivar tester");
  EXPECT_EQ(box->text, OutOfRangeText(rate ? "SetDmxRate" : "SetStartCode"));
  EXPECT_TRUE(tester.AnswerOk(*box));
  EXPECT_EQ(UpdateOnce(), Levels{}) << "and nothing before it: the setter was not called";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TesterTextBoxTest,
    ::testing::Values(
        TextBoxCase{"RateAsAtStart", tab::kRate, tab::kSetDmxRate, std::nullopt, 30},
        TextBoxCase{"StartCodeAsAtStart", tab::kStartCode, tab::kSetStartCode, std::nullopt, 0},
        TextBoxCase{"RateEmpty", tab::kRate, tab::kSetDmxRate, "", 0},
        TextBoxCase{"RateLetters", tab::kRate, tab::kSetDmxRate, "fast", 0},
        TextBoxCase{"RateWithUnit", tab::kRate, tab::kSetDmxRate, "40 ms", 40},
        TextBoxCase{"RateHalfToEvenDown", tab::kRate, tab::kSetDmxRate, "2.5", 2},
        TextBoxCase{"RateHalfToEvenUp", tab::kRate, tab::kSetDmxRate, "3.5", 4},
        TextBoxCase{"RateNegative", tab::kRate, tab::kSetDmxRate, "-20", -20},
        TextBoxCase{"RateLargestNegative", tab::kRate, tab::kSetDmxRate, "-2147483648.4",
                    -2147483647 - 1},
        TextBoxCase{"StartCodeAbove255", tab::kStartCode, tab::kSetStartCode, "300", 300},
        TextBoxCase{"RateBeyondRange", tab::kRate, tab::kSetDmxRate, "2147483648", std::nullopt},
        TextBoxCase{"StartCodeBeyondRange", tab::kStartCode, tab::kSetStartCode, "-2147483649",
                    std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
