// Opening and closing the real library on the virtual interface.
#include <thread>

#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;
using lumivar::boxrobot::Button;

using DllOpenCloseTest = DllTest;

// Keeps the order of the calls, so the first element found is the earliest attempt.
std::vector<virtual_interface::Call> CallsOf(const std::vector<virtual_interface::Call>& calls,
                                             std::uint32_t entryPoint) {
  std::vector<virtual_interface::Call> found;
  for (const auto& call : calls) {
    if (call.entryPoint == entryPoint) {
      found.push_back(call);
    }
  }
  return found;
}

TEST_F(DllOpenCloseTest, CloseWithNothingOpenIsSilent) {
  EXPECT_EQ(dll.CloseDmx(), 0);
  EXPECT_TRUE(robot->Boxes().empty());
  // The close returns without a single driver call, not merely without a box.
  EXPECT_EQ(device.ReadCounters().callsTotal, 0u);
}

TEST_F(DllOpenCloseTest, FramesStartOnlyOnceTheSecondBoxIsDismissed) {
  Script({Answer::Ok, Answer::Leave});
  std::int32_t result = -1;
  // Lumivar() blocks until its boxes are dismissed, so it runs on a thread of its own while the
  // test holds the second box open.
  std::thread host([&] { result = dll.Lumivar(); });
  ASSERT_TRUE(robot->WaitForBoxes(2));
  Sleep(100); // a sender started too early would have begun a frame by now
  EXPECT_EQ(device.ReadCounters().framesTotal, 0u);
  EXPECT_TRUE(robot->AnswerBox(1, Answer::Ok));
  // The join comes before the read of `result`, which the host thread writes.
  host.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(WaitForFrames(2));
  EXPECT_THAT(Boxes(), ElementsAre(expected::kBanner, expected::kReady));
  for (const auto& box : robot->Boxes()) {
    EXPECT_THAT(box.buttons, ElementsAre(Button::Ok));
    EXPECT_FALSE(box.hasIcon);
  }
}

TEST_F(DllOpenCloseTest, TheSetUpSequenceMakesTheLineADmxLine) {
  OpenInterface();
  const std::vector<virtual_interface::Call> calls = device.Calls();
  // The loop below indexes the first eight calls, so a shorter record has to end the test here.
  ASSERT_GE(calls.size(), 8u);
  struct Expected {
    std::uint32_t entryPoint;
    std::vector<std::uint64_t> arguments; // after the handle (FT_Open: the device number)
  };
  // The order matters as well as the values. 250000 baud with 8 data bits, 2 stop bits and no
  // parity is the DMX512 line format. FT_Purge takes 2 for the transmit buffer and 1 for the
  // receive buffer, so transmit is purged first.
  const std::vector<Expected> setUp = {
      {VI_FT_Open, {0}},
      {VI_FT_ResetDevice, {}},
      {VI_FT_SetBaudRate, {250000}},
      {VI_FT_SetDataCharacteristics, {8, 2, 0}},
      {VI_FT_SetFlowControl, {0, 0, 0}},
      {VI_FT_ClrRts, {}},
      {VI_FT_Purge, {2}},
      {VI_FT_Purge, {1}},
  };
  // The handle that FT_Open gave out; each later set-up call must carry it as its first argument.
  const std::uint64_t handle = calls[0].result;
  for (std::size_t i = 0; i < setUp.size(); ++i) {
    EXPECT_EQ(calls[i].entryPoint, setUp[i].entryPoint) << "call " << i;
    EXPECT_EQ(calls[i].status, 0u) << "call " << i;
    // FT_Open takes no handle, so its expected arguments start at 0. The other calls have the
    // handle at 0 and theirs start at 1: for call 2, the 250000 is compared with arguments[1].
    const std::size_t first = i == 0 ? 0 : 1;
    if (i > 0) {
      EXPECT_EQ(calls[i].arguments[0], handle) << "call " << i;
    }
    for (std::size_t a = 0; a < setUp[i].arguments.size(); ++a) {
      EXPECT_EQ(calls[i].arguments[first + a], setUp[i].arguments[a]) << "call " << i;
    }
  }
  ExpectTheLineSetUpForDmx();
  const virtual_interface::Frame frame = device.Frames().front();
  EXPECT_EQ(frame.slotCount, 512u);
  ExpectNoViolations();
}

TEST_F(DllOpenCloseTest, CloseStopsTheSenderBeforeItsFtClose) {
  OpenInterface();
  EXPECT_EQ(dll.CloseDmx(), 1);
  // Boxes 0 and 1 are the banner and the ready box of the open, so the close's own begin at 2.
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed));
  EXPECT_EQ(OpenHandle(), 0u);
  const std::vector<virtual_interface::Call> calls = device.Calls();
  // The close being the last call on record shows that the sender made none after it.
  ASSERT_EQ(calls.back().entryPoint, VI_FT_Close) << "no driver call after the close";
  ExpectReturnedBeforeTheClose(calls, calls.size() - 1);
  EXPECT_EQ(dll.CloseDmx(), 0);
  // Two boxes from the open and one from the first close: the second close adds none.
  EXPECT_EQ(robot->Boxes().size(), 3u);
  ExpectNoViolations();
}

TEST_F(DllOpenCloseTest, OpenWhileSendingClosesOnceAndLeavesOneSender) {
  // Counted before the open, so it includes the robot's thread but no sender. One more after the
  // second open means that the first sender has already ended.
  const int threadsBefore = ThreadCount();
  OpenInterface();
  ASSERT_EQ(dll.Lumivar(), 1);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed, expected::kBanner, expected::kReady));
  EXPECT_EQ(ThreadCount(), threadsBefore + 1);
  const std::uint64_t frames = device.ReadCounters().framesTotal;
  // Frames beyond the count just read show that the sender left over is really sending.
  ASSERT_TRUE(WaitForFrames(frames + 3));
  ExpectNoViolations();
}

TEST_F(DllOpenCloseTest, AFailedCloseIsRetriedOnTheSameHandle) {
  OpenInterface();
  const std::uint64_t handle = OpenHandle();
  // Only one close fails, so the retry below reaches a driver that works again.
  device.FailNext(VI_FT_Close, 1);
  EXPECT_EQ(dll.CloseDmx(), 0);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kCloseFailed));
  // The handle survives the failed close; if it were dropped, the retry would have nothing to
  // close.
  EXPECT_EQ(OpenHandle(), handle);
  EXPECT_EQ(dll.CloseDmx(), 1);
  EXPECT_THAT(BoxesFrom(3), ElementsAre(expected::kClosed));
  const auto closes = CallsOf(device.Calls(), VI_FT_Close);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0].arguments[0], handle);
  EXPECT_EQ(closes[1].arguments[0], handle);
  EXPECT_EQ(OpenHandle(), 0u);
}

// One row for each set-up step that can fail, with the one box it must show.
struct SetUpFailure {
  const char* name;
  VirtualInterfaceEntryPoint entryPoint;
  std::uint32_t succeedFirst; // calls of it that succeed before it fails (the TX purge)
  std::string box;
};

// GoogleTest finds this by argument type and prints the row's name in place of its bytes.
void PrintTo(const SetUpFailure& c, std::ostream* out) { *out << c.name; }

class DllSetUpFailureTest : public DllTest, public ::testing::WithParamInterface<SetUpFailure> {};

TEST_P(DllSetUpFailureTest, ShowsOnlyItsBoxAndGivesTheDeviceBack) {
  const SetUpFailure& c = GetParam();
  // For PurgeRx, succeedFirst is 1: the transmit purge passes and the second FT_Purge fails. The
  // failure happens once, which leaves the open at the end of the test free to succeed.
  device.FailAfter(c.entryPoint, c.succeedFirst, 1);
  EXPECT_EQ(dll.Lumivar(), 0);
  EXPECT_THAT(Boxes(), ElementsAre(c.box));
  EXPECT_EQ(OpenHandle(), 0u) << "the handle from FT_Open is closed";
  // Gives a sender started by mistake the time to begin a frame.
  Sleep(100);
  EXPECT_EQ(device.ReadCounters().framesTotal, 0u) << "no sender";
  EXPECT_EQ(dll.CloseDmx(), 0);
  // The box of the failed step is still the only one, so closing after a failed open is silent.
  EXPECT_EQ(robot->Boxes().size(), 1u);
  ExpectNoViolations();
  // The device is free again: the next open succeeds.
  EXPECT_EQ(dll.Lumivar(), 1);
}

// The rows follow the order of the set-up calls. Both purge rows name the same entry point and
// differ in succeedFirst alone. The row names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, DllSetUpFailureTest,
    ::testing::Values(
        SetUpFailure{"Open", VI_FT_Open, 0, expected::kOpenFailed},
        SetUpFailure{"Reset", VI_FT_ResetDevice, 0, expected::kResetFailed},
        SetUpFailure{"BaudRate", VI_FT_SetBaudRate, 0, expected::kBaudRateFailed},
        SetUpFailure{"DataCharacteristics", VI_FT_SetDataCharacteristics, 0,
                     expected::kDataCharacteristicsFailed},
        SetUpFailure{"FlowControl", VI_FT_SetFlowControl, 0, expected::kFlowControlFailed},
        SetUpFailure{"Rts", VI_FT_ClrRts, 0, expected::kRtsFailed},
        SetUpFailure{"PurgeTx", VI_FT_Purge, 0, expected::kPurgeTxFailed},
        SetUpFailure{"PurgeRx", VI_FT_Purge, 1, expected::kPurgeRxFailed}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
