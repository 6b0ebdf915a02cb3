// The sender of the real library: a lost interface, the reconnect question and its answers,
// and frames under concurrent hand-overs.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;
using lumivar::boxrobot::Button;

// Shared steps for losing the device while the sender runs. `lostHandle` has to be set before
// LostBoxes() is called, because the two write-failure texts contain it.
class DllSenderTest : public DllTest {
protected:
  // Opens, then pulls the device out: both writes of the next pass fail. The boxes from then
  // on get `script`'s answers (the robot is in place before the first of them can open).
  void OpenThenUnplug(std::vector<Answer> script) {
    // The order matters: the open uses up its own answers first, the handle is noted while it is
    // still the live one, and the new script is in place before the first write can fail.
    OpenInterface();
    lostHandle = OpenHandle();
    Script(std::move(script));
    UnplugBetweenFrames(device);
  }
  // The thread that made the sender's writes.
  std::uint32_t SenderThreadId() const {
    // The first write on record is enough to identify the thread. The result is 0 if nothing has
    // been written yet.
    for (const auto& call : device.Calls()) {
      if (call.entryPoint == VI_FT_Write) {
        return call.threadId;
      }
    }
    return 0;
  }
  std::vector<std::string> LostBoxes() const {
    return {expected::StartCodeWriteFailed(lostHandle), expected::SlotsWriteFailed(lostHandle),
            expected::kQuestion};
  }

  std::uint64_t lostHandle = 0;
};

TEST_F(DllSenderTest, LostInterfaceAnsweredNoIsDisabledAndClosed) {
  const int threadsBefore = ThreadCount();
  // The answers go by box: OK to the two write failures, No to the question, then OK to the
  // disabled and closed boxes.
  OpenThenUnplug({Answer::Ok, Answer::Ok, Answer::No, Answer::Ok, Answer::Ok});
  ASSERT_TRUE(robot->WaitForBoxes(5));
  ASSERT_TRUE(robot->WaitUntilNoneOpen());
  std::vector<std::string> expectedBoxes = LostBoxes();
  expectedBoxes.push_back(expected::kDisabled);
  expectedBoxes.push_back(expected::kClosed);
  EXPECT_EQ(Boxes(), expectedBoxes);

  // Boxes 0 and 1 are the write failures, so the question is box 2.
  const lumivar::boxrobot::BoxRecord question = robot->Box(2);
  EXPECT_THAT(question.buttons, ElementsAre(Button::Yes, Button::No));
  EXPECT_EQ(question.defaultButton, Button::Yes);
  EXPECT_FALSE(question.hasIcon);
  EXPECT_EQ(question.threadId, SenderThreadId()) << "the sender asks, on its own thread";
  EXPECT_EQ(OpenHandle(), 0u);
  // Polled, because a thread can still be counted for a moment after its last box is gone.
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() == threadsBefore; })) << "the sender is gone";
  // The sender has closed the interface itself, so the host's close finds nothing open.
  EXPECT_EQ(dll.CloseDmx(), 0);
  ExpectNoViolations();
}

TEST_F(DllSenderTest, ReconnectOnTheSenderThreadResumesWithStartCodeZero) {
  OpenInterface();
  Script({Answer::Ok});
  // A start code other than zero, so that the 0 expected after the reconnect shows a reset and not
  // a value that never changed.
  dll.SetStartCode(77);
  lostHandle = OpenHandle();
  // Leave keeps the question open until the device is back; an immediate Yes would try to open a
  // device that is still missing.
  Script({Answer::Ok, Answer::Ok, Answer::Leave, Answer::Ok, Answer::Ok});
  UnplugBetweenFrames(device);
  ASSERT_TRUE(robot->WaitForBoxes(3));
  device.SetDevicePresent(true);
  // Read while the sender is still held by the question, so the three frames waited for next come
  // from the new connection.
  const std::uint64_t framesBefore = device.ReadCounters().framesTotal;
  ASSERT_TRUE(robot->AnswerBox(2, Answer::Yes));
  ASSERT_TRUE(WaitForFrames(framesBefore + 3));

  std::vector<std::string> expectedBoxes = LostBoxes();
  expectedBoxes.push_back(expected::kReconnect);
  expectedBoxes.push_back(expected::kBanner);
  EXPECT_EQ(Boxes(), expectedBoxes);
  EXPECT_NE(OpenHandle(), lostHandle);
  EXPECT_NE(OpenHandle(), 0u);
  EXPECT_EQ(LastCompleteFrame().startCode, 0);
  // Plugged back, the device powered up at 9600 baud 8N1: the reconnect set it up anew.
  ExpectTheLineSetUpForDmx();

  const std::uint32_t sender = SenderThreadId();
  const std::vector<virtual_interface::Call> calls = device.Calls();
  // Searched from the end, because the first FT_Open belongs to the host's own open and the last
  // one to the reconnect.
  const auto reopen = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const auto& c) { return c.entryPoint == VI_FT_Open; });
  EXPECT_EQ(reopen->threadId, sender) << "the reconnect set-up runs on the sender thread";
  const auto staleClose = std::find_if(calls.begin(), calls.end(), [&](const auto& c) {
    return c.entryPoint == VI_FT_Close && c.arguments[0] == lostHandle;
  });
  ASSERT_NE(staleClose, calls.end()) << "the stale handle is closed before the new open";
  // Call numbers give the order across threads: the old handle is closed first, then the device is
  // opened again.
  EXPECT_LT(staleClose->number, reopen->number);
  ExpectNoViolations();
}

TEST_F(DllSenderTest, FailedReconnectAsksAgainAfterOnePass) {
  // The device stays out, so the Yes at box 2 leads to the reconnect box, a failed open and a
  // second question at box 5, which is left for the close to take away.
  OpenThenUnplug({Answer::Ok, Answer::Ok, Answer::Yes, Answer::Ok, Answer::Ok, Answer::Leave});
  ASSERT_TRUE(robot->WaitForBoxes(6));
  // The second question follows the failed open directly, with no write-failure boxes in between.
  EXPECT_THAT(BoxesFrom(3), ElementsAre(expected::kReconnect, expected::kOpenFailed,
                                        expected::kQuestion));
  EXPECT_EQ(dll.CloseDmx(), 0) << "nothing is open after the failed set-up";
  EXPECT_TRUE(robot->WaitUntilClosed(5));
  EXPECT_EQ(robot->Box(5).outcome, Outcome::Vanished) << "the close took the question away";
  ExpectNoViolations();
}

TEST_F(DllSenderTest, CloseWhileTheQuestionIsOpenTakesItAwayAndCloses) {
  OpenThenUnplug({Answer::Ok, Answer::Ok, Answer::Leave});
  ASSERT_TRUE(robot->WaitForBoxes(3));
  // The lost handle is still open here, so the close returns 1, unlike after a failed reconnect,
  // where it returns 0.
  EXPECT_EQ(dll.CloseDmx(), 1);
  EXPECT_TRUE(robot->WaitUntilClosed(2));
  EXPECT_EQ(robot->Box(2).outcome, Outcome::Vanished);
  EXPECT_THAT(BoxesFrom(3), ElementsAre(expected::kClosed));
  EXPECT_EQ(OpenHandle(), 0u);
  const std::vector<virtual_interface::Call> calls = device.Calls();
  // The one FT_Open is that of OpenInterface; a question taken away must not count as a Yes.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const auto& c) { return c.entryPoint == VI_FT_Open; }),
            1)
      << "no reconnect";
  ExpectNoViolations();
}

// Two host threads hand over frames as fast as they can, every frame all one value: every
// frame on the line is all one value too.
TEST_F(DllSenderTest, ConcurrentUpdatesNeverTearAFrame) {
  Script({Answer::Ok});
  // No pause between frames, so that as many as possible are sent while the hand-overs race.
  dll.SetDmxRate(0);
  OpenInterface();
  std::atomic<bool> done{false};
  auto writer = [&](std::uint8_t first) {
    std::uint8_t frame[512];
    // Steps of 2 keep the parity through the wrap from 254 to 0 or from 255 to 1. The two threads
    // therefore never hand over the same value, and a frame mixed from both would show two
    // different ones.
    for (std::uint8_t value = first; !done; value = static_cast<std::uint8_t>(value + 2)) {
      std::fill(std::begin(frame), std::end(frame), value);
      dll.UpdateDmx(frame);
    }
  };
  std::thread even(writer, 0);
  std::thread odd(writer, 1);
  // EXPECT and not ASSERT: returning here would leave both writers running, and destroying a
  // thread that has not been joined ends the process.
  EXPECT_TRUE(WaitForFrames(device.ReadCounters().framesTotal + 40));
  done = true;
  even.join();
  odd.join();
  std::set<int> values;
  for (const virtual_interface::Frame& frame : device.Frames()) {
    // A frame still under way has not received all its slots, so only complete ones are judged.
    if ((frame.flags & VI_FRAME_COMPLETE) == 0) {
      continue;
    }
    ASSERT_EQ(frame.slotCount, 512u);
    ASSERT_TRUE(std::all_of(frame.slots, frame.slots + 512,
                            [&](std::uint8_t v) { return v == frame.slots[0]; }))
        << "frame " << frame.number << " is torn";
    values.insert(frame.slots[0]);
  }
  // Without this, a line that repeated one unchanged frame would pass the check for torn frames.
  EXPECT_GT(values.size(), 2u) << "the frames did follow the hand-overs";
}

} // namespace
