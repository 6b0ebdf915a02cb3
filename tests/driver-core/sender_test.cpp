// The sender: frames on the line, write failures, the reconnect question and its answers,
// stops wherever the sender is, and the frame hand-over under concurrent updates.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "core_fixture.h"

namespace {

using ::testing::ElementsAre;

class SenderTest : public CoreTest {
protected:
  // Opens, then makes every write from the next frame on fail, as when the interface is
  // unplugged between two frames. The two write-error boxes come next, then the question.
  void OpenThenUnplug() {
    OpenInterface();
    lostHandle = reinterpret_cast<std::uintptr_t>(driver().OpenHandle());
    driver().UnplugAtTheNextBreak();
  }
  std::size_t CallsNamed(const std::string& name) {
    const std::vector<std::string> names = driver().CallNames();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
  }

  // The handle as the driver handed it out, not as the library keeps it.
  std::uint64_t lostHandle = 0;
};

TEST_F(SenderTest, FramesCarryStartCodeAndTheLatestFrame) {
  OpenInterface();
  platform.Script({fakes::kOk});
  library.SetStartCode(200);
  std::uint8_t frame[512] = {};
  frame[0] = 255;
  frame[511] = 17;
  library.UpdateDmx(frame);
  const std::size_t seen = driver().FrameCount();
  ASSERT_TRUE(WaitForFrames(seen + 2));
  const fakes::SentFrame last = driver().Frames().back();
  EXPECT_EQ(last.startCode, 200);
  EXPECT_EQ(last.slots[0], 255);
  EXPECT_EQ(last.slots[511], 17);
}

TEST_F(SenderTest, AFailingBreakIsIgnored) {
  driver().Fail("FT_SetBreakOn", -1);
  OpenInterface();
  ASSERT_TRUE(WaitForFrames(3));
  EXPECT_EQ(platform.Boxes().size(), 2u);
}

TEST_F(SenderTest, LostInterfaceAnsweredNoIsDisabledAndClosed) {
  platform.Script({fakes::kOk, fakes::kOk, fakes::kOk, fakes::kOk, fakes::kOk});
  OpenThenUnplug();
  ASSERT_TRUE(platform.WaitForBoxes(7));
  ASSERT_TRUE(fakes::FakePlatform::WaitFor([&] { return platform.ThreadsRunning() == 0; }));
  // kOk (1) to the question is not Yes: the user declined.
  EXPECT_THAT(BoxesFrom(2),
              ElementsAre(expected::StartCodeWriteFailed(lostHandle),
                          expected::SlotsWriteFailed(lostHandle),
                          expected::kQuestion,
                          expected::kDisabled, expected::kClosed));
  EXPECT_FALSE(library.State().InterfaceOpen);
  EXPECT_EQ(driver().OpenHandle(), nullptr);
  EXPECT_EQ(library.CloseDmx(), 0) << "the sender closed the interface itself";
  EXPECT_EQ(platform.Boxes().size(), 7u);
}

TEST_F(SenderTest, ReconnectOnTheSenderThreadResetsTheStartCode) {
  platform.Script({fakes::kOk});
  library.SetDmxRate(0);
  OpenInterface();
  platform.Script({fakes::kOk});
  library.SetStartCode(77);
  const d2xx::Handle lost = library.State().FtHandle;
  platform.Script({fakes::kOk, fakes::kOk, fakes::kHold});
  // Between two frames: unplugged between this pass's two writes, the sender would show one
  // write-error box, and the held box would be the next one, not the question.
  driver().UnplugAtTheNextBreak();
  ASSERT_TRUE(platform.WaitForBoxes(7));
  driver().PlugBack();
  platform.Script({fakes::kOk, fakes::kOk});
  const std::size_t framesBefore = driver().FrameCount();
  platform.Answer(lumivar::kAnswerYes);
  ASSERT_TRUE(WaitForFrames(framesBefore + 2));

  EXPECT_THAT(BoxesFrom(6),
              ElementsAre(expected::kQuestion,
                          expected::kReconnect,
                          expected::kBanner));
  EXPECT_NE(library.State().FtHandle.load(), lost);
  EXPECT_EQ(driver().Frames().back().startCode, 0);
  EXPECT_EQ(library.State().DmxRate, 0);
  const std::vector<fakes::DriverCall> calls = driver().Calls();
  const auto reopen = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const auto& c) { return c.name == "FT_Open"; });
  EXPECT_EQ(reopen->thread, platform.Boxes().back().thread) << "set-up on the sender thread";
  // A device plugged back knows nothing of the first set-up: the reconnect makes it whole.
  ExpectTheSetUpFrom(calls, static_cast<std::size_t>(calls.rend() - reopen) - 1);
  EXPECT_EQ(driver().ClosedHandleCalls(), 0) << "the stale handle was closed, once";
  EXPECT_EQ(driver().OverlappingCalls(), 0);
}

TEST_F(SenderTest, FailedReconnectAsksAgainAfterOnePass) {
  OpenThenUnplug();
  // write errors, question: Yes, reconnect notice, Open Failed!, then the question again.
  platform.Script({fakes::kOk, fakes::kOk, lumivar::kAnswerYes, fakes::kOk, fakes::kOk,
                   fakes::kHold});
  ASSERT_TRUE(platform.WaitForBoxes(8));
  EXPECT_THAT(BoxesFrom(6), ElementsAre(expected::kOpenFailed,
                                        expected::kQuestion));
  EXPECT_EQ(driver().ClosedHandleCalls(), 0) << "the pass after it makes no call on a closed handle";
  EXPECT_EQ(library.CloseDmx(), 0) << "nothing is open";
  EXPECT_TRUE(platform.Boxes().back().takenAway);
}

// A stop that meets the reconnect set-up in a call that then fails: the sender makes no
// further call, shows no box, and leaves the new handle to the host's close.
TEST_F(SenderTest, AStopInAFailingReconnectCallLeavesTheHandleToTheHost) {
  platform.steppedThreads = true;
  ASSERT_EQ(library.Lumivar(), 1);
  platform.MoveOn(fakes::kOk); // a first pass
  driver().Unplug();
  for (int box = 0; box < 4; ++box) { // both write errors, the pause, then the question
    platform.MoveOn(fakes::kOk);
  }
  ASSERT_EQ(platform.BoxTexts().back(), expected::kQuestion);
  platform.MoveOn(lumivar::kAnswerYes);
  ASSERT_EQ(platform.BoxTexts().back(), expected::kReconnect);
  driver().PlugBack();
  driver().Fail("FT_SetBaudRate", 1);
  driver().SetCallHook([this](const std::string& name) {
    if (name == "FT_SetBaudRate") {
      platform.HoldInCall();
    }
  });
  platform.MoveOn(fakes::kOk); // the set-up, up to its baud rate call
  ASSERT_EQ(platform.WorkerPlace(), fakes::FakePlatform::Place::Call);
  const std::size_t callsBefore = driver().Calls().size();
  const std::size_t boxesBefore = platform.Boxes().size();

  EXPECT_EQ(library.CloseDmx(), 0) << "nothing was open";
  driver().SetCallHook(nullptr);
  const std::vector<fakes::DriverCall> calls = driver().Calls(callsBefore);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "FT_SetBaudRate");
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_EQ(calls[1].name, "FT_Close") << "the host gives the new handle back";
  EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
  EXPECT_EQ(platform.Boxes().size(), boxesBefore);
  EXPECT_EQ(driver().OpenHandle(), nullptr);
  EXPECT_EQ(driver().ClosedHandleCalls(), 0);
  EXPECT_EQ(driver().OverlappingCalls(), 0);
}

TEST_F(SenderTest, CloseWhileTheQuestionIsOpenTakesItAwayAndCloses) {
  OpenThenUnplug();
  platform.Script({fakes::kOk, fakes::kOk, fakes::kHold});
  ASSERT_TRUE(platform.WaitForBoxes(5));
  EXPECT_EQ(library.CloseDmx(), 1);
  const std::vector<fakes::ShownBox> boxes = platform.Boxes();
  EXPECT_TRUE(boxes[4].takenAway);
  EXPECT_THAT(BoxesFrom(5), ElementsAre(expected::kClosed));
  EXPECT_EQ(CallsNamed("FT_Open"), 1u) << "no reconnect";
  EXPECT_EQ(platform.ThreadsRunning(), 0);
}

struct StopPlaceCase {
  const char* name;
  std::int32_t dmxRate;
  int writeMicros;
  std::uint32_t pauseMs; // every pause the sender asked for, up to the stop
};

void PrintTo(const StopPlaceCase& c, std::ostream* out) { *out << c.name; }

class StopTest : public SenderTest, public ::testing::WithParamInterface<StopPlaceCase> {};

// Wherever the sender is (in a long write, or a long pause), the close waits only for the
// call under way and nothing of the sender follows it.
TEST_P(StopTest, CloseStopsTheSenderBeforeItsFtClose) {
  platform.Script({fakes::kOk});
  library.SetDmxRate(GetParam().dmxRate);
  driver().SetWriteMicros(GetParam().writeMicros);
  OpenInterface();
  EXPECT_EQ(library.CloseDmx(), 1);
  EXPECT_EQ(driver().CallNames().back(), "FT_Close");
  EXPECT_EQ(driver().OverlappingCalls(), 0);
  // The stop wakes any pause, so only what was asked for shows a pause that would stall.
  EXPECT_THAT(platform.Pauses(), ::testing::Each(GetParam().pauseMs));
}

INSTANTIATE_TEST_SUITE_P(
    Places, StopTest,
    ::testing::Values(StopPlaceCase{"LongPause", 100000, 200, 100000},
                      StopPlaceCase{"LongWrite", 0, 50000, 0},
                      StopPlaceCase{"NegativePauseNeverStalls", -5, 200, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct PauseCase {
  const char* name;
  std::int32_t dmxRate;
  std::uint32_t pauseMs;
};

void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class PauseTest : public SenderTest, public ::testing::WithParamInterface<PauseCase> {};

// Stepped, so that the pauses take no time: four frames, each followed by the pause the rate
// asks for, and none at all for a rate of zero or less.
TEST_P(PauseTest, EveryFrameIsFollowedByThePauseOfTheRate) {
  platform.steppedThreads = true;
  platform.Script({fakes::kOk});
  library.SetDmxRate(GetParam().dmxRate);
  ASSERT_EQ(library.Lumivar(), 1);
  platform.RunFree(4);
  platform.WaitUntilParked();
  ASSERT_EQ(platform.WorkerPlace(), fakes::FakePlatform::Place::Pause);
  EXPECT_EQ(driver().FrameCount(), 4u);
  const std::uint32_t pause = GetParam().pauseMs;
  EXPECT_THAT(platform.Pauses(), ElementsAre(pause, pause, pause, pause));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PauseTest,
    ::testing::Values(PauseCase{"Thirty", 30, 30}, PauseCase{"Largest", 2147483647, 2147483647u},
                      PauseCase{"Zero", 0, 0}, PauseCase{"MinusOne", -1, 0},
                      PauseCase{"Lowest", -2147483647 - 1, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Two host threads hand over frames as fast as they can, each frame all one value: every
// frame on the line must be all one value too.
TEST_F(SenderTest, ConcurrentUpdatesNeverTearAFrame) {
  platform.Script({fakes::kOk});
  library.SetDmxRate(0);
  driver().SetWriteMicros(50);
  OpenInterface();
  std::atomic<bool> done{false};
  auto writer = [&](std::uint8_t first) {
    std::uint8_t frame[512];
    for (std::uint8_t value = first; !done; value = static_cast<std::uint8_t>(value + 2)) {
      std::fill(std::begin(frame), std::end(frame), value);
      library.UpdateDmx(frame);
    }
  };
  const std::size_t first = driver().FrameCount();
  std::thread even(writer, 0);
  std::thread odd(writer, 1);
  const bool sent = WaitForFrames(first + 200);
  done = true;
  even.join();
  odd.join();
  ASSERT_TRUE(sent) << "the sender went on while the frames were handed over";
  std::set<std::uint8_t> values;
  for (const fakes::SentFrame& frame : driver().Frames(first)) {
    ASSERT_TRUE(std::all_of(frame.slots.begin(), frame.slots.end(),
                            [&](std::uint8_t v) { return v == frame.slots[0]; }));
    values.insert(frame.slots[0]);
  }
  EXPECT_GT(values.size(), 1u) << "the frames on the line follow the hand-overs";
}

} // namespace
