// Opening and closing the interface: boxes, results, the set-up sequence and the state left
// behind.
#include "core_fixture.h"

namespace {

using ::testing::ElementsAre;
using OpenCloseTest = CoreTest;

// Closing an interface that was never opened gives 0 without a word to the user. A close that the
// driver refuses also gives 0, but shows a box, so a host can't tell the two apart by the result
// alone.
TEST_F(OpenCloseTest, CloseWithNothingOpenIsSilent) {
  EXPECT_EQ(library.CloseDmx(), 0);
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_TRUE(driver().Calls().empty());
}

// Each shown box records how many driver calls and thread starts came before it, so the order of
// boxes, set-up and sender can be checked after the fact, without stopping the open midway.
TEST_F(OpenCloseTest, OpenSetsTheLineUpAndSendsOnlyAfterBothBoxes) {
  ASSERT_EQ(library.Lumivar(), 1);
  EXPECT_THAT(platform.BoxTexts(), ElementsAre(expected::kBanner, expected::kReady));
  const std::vector<fakes::ShownBox> boxes = platform.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Eight is the length of kSetUpCalls: the open, five settings steps and two purges. The same
  // count at the second box proves that no driver call was made between the two.
  EXPECT_EQ(boxes[0].driverCallsBefore, 8u) << "the banner follows the whole set-up";
  EXPECT_EQ(boxes[1].driverCallsBefore, 8u) << "no frame before the Ready box";
  EXPECT_EQ(boxes[1].threadsStartedBefore, 0) << "the sender starts once Ready is dismissed";
  EXPECT_EQ(platform.ThreadsStarted(), 1);
  // The open may return before the new thread has made its first call, so the call list is read
  // only once a frame is out.
  ASSERT_TRUE(WaitForFrames(1));

  const std::vector<fakes::DriverCall> calls = driver().Calls();
  ExpectTheSetUpFrom(calls, 0);
  ASSERT_GE(calls.size(), 9u);
  // Calls 0 to 7 are the set-up, so index 8 is the sender's first call, and a frame begins with
  // its break.
  EXPECT_EQ(calls[8].name, "FT_SetBreakOn");
  EXPECT_NE(calls[8].thread, calls[0].thread) << "frames come from the sender thread";
  EXPECT_EQ(platform.ThreadsRunning(), 1);
}

// The sender has to be gone before FT_Close, or it could use a handle that is already closed. A
// second close then finds nothing open: it gives 0 and the boxes stay at three (banner, Ready,
// closed).
TEST_F(OpenCloseTest, CloseStopsTheSenderThenClosesOnce) {
  OpenInterface();
  EXPECT_EQ(library.CloseDmx(), 1);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed));
  EXPECT_EQ(platform.ThreadsRunning(), 0);
  EXPECT_EQ(driver().OpenHandle(), nullptr);
  EXPECT_EQ(driver().CallNames().back(), "FT_Close") << "no sender call after the close";

  EXPECT_EQ(library.CloseDmx(), 0);
  EXPECT_EQ(platform.Boxes().size(), 3u);
  EXPECT_EQ(driver().ClosedHandleCalls(), 0);
  EXPECT_EQ(driver().OverlappingCalls(), 0);
}

// Opening twice is allowed. The second open first does a full close, with its box, and only then
// shows the banner and Ready again, so two senders never share the device.
TEST_F(OpenCloseTest, OpenWhileSendingClosesFirstAndLeavesOneSender) {
  OpenInterface();
  ASSERT_EQ(library.Lumivar(), 1);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed, expected::kBanner, expected::kReady));
  EXPECT_EQ(platform.ThreadsRunning(), 1);
  EXPECT_EQ(platform.ModulesHeld(), 1) << "the driver is held once however often it is loaded";
  EXPECT_EQ(driver().ClosedHandleCalls(), 0);
}

// An open puts the start code back to 0 but leaves the rate and the frame alone. A host can
// therefore hand over its levels first and have them on the line from the first frame.
TEST_F(OpenCloseTest, OpeningResetsTheStartCodeAndKeepsRateAndFrame) {
  // One answer for each setter's confirmation box; UpdateDmx shows none.
  platform.Script({fakes::kOk, fakes::kOk});
  library.SetStartCode(23);
  library.SetDmxRate(50);
  std::uint8_t frame[512] = {9, 8, 7};
  library.UpdateDmx(frame);
  OpenInterface();
  EXPECT_EQ(library.State().StartCode, 0);
  EXPECT_EQ(library.State().DmxRate, 50);
  const fakes::SentFrame sent = driver().Frames().front();
  EXPECT_EQ(sent.startCode, 0);
  EXPECT_EQ(sent.slots[0], 9);
  EXPECT_EQ(sent.slots[2], 7);
}

// The driver can be missing in two ways: the module isn't there at all (present is false), or it
// loads but lacks the one entry point named here.
struct MissingDriverCase {
  const char* name;
  bool present;
  const char* missingEntryPoint;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const MissingDriverCase& c, std::ostream* out) { *out << c.name; }

class MissingDriverTest : public CoreTest,
                          public ::testing::WithParamInterface<MissingDriverCase> {};

// In the two cases where the module does load, a held count of 0 means it was released again. With
// only FT_Write lacking, FT_Open could be called, yet no call is made: the entry points are
// checked before the device is touched.
TEST_P(MissingDriverTest, ShowsTwoBoxesAndHoldsNothing) {
  platform.driverPresent = GetParam().present;
  platform.missingEntryPoint = GetParam().missingEntryPoint;
  EXPECT_EQ(library.Lumivar(), 0);
  EXPECT_THAT(platform.BoxTexts(), ElementsAre(expected::kDriverLoadFailed,
                                               expected::kCopyDriver));
  EXPECT_FALSE(library.State().DriverLoaded);
  EXPECT_EQ(platform.ModulesHeld(), 0);
  EXPECT_TRUE(driver().Calls().empty());
}

// The row names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MissingDriverTest,
                         ::testing::Values(MissingDriverCase{"absent", false, ""},
                                           MissingDriverCase{"lacks_FT_Write", true, "FT_Write"},
                                           MissingDriverCase{"lacks_FT_Open", true, "FT_Open"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The count tells apart two steps that share an entry point. FT_Purge is called with 2 and then
// with 1: succeedFirst 0 fails the first call, succeedFirst 1 lets it pass and fails the second.
struct SetUpFailureCase {
  const char* name;
  const char* entryPoint;
  int succeedFirst; // calls of that entry point that succeed before it fails (the TX purge)
  std::string box;
};

void PrintTo(const SetUpFailureCase& c, std::ostream* out) { *out << c.name; }

class SetUpFailureTest : public CoreTest,
                         public ::testing::WithParamInterface<SetUpFailureCase> {};

// Whichever step fails, the open itself closes the handle and shows just that step's box. The
// later CloseDmx checks that no half-open state is left: it gives 0, adds no box and makes no call
// on the closed handle.
TEST_P(SetUpFailureTest, ShowsOnlyItsBoxAndGivesTheDeviceBack) {
  const SetUpFailureCase& c = GetParam();
  driver().Fail(c.entryPoint, 1, c.succeedFirst);
  EXPECT_EQ(library.Lumivar(), 0);
  EXPECT_THAT(platform.BoxTexts(), ElementsAre(c.box));
  EXPECT_FALSE(library.State().InterfaceOpen);
  EXPECT_EQ(platform.ThreadsRunning(), 0);
  EXPECT_EQ(driver().OpenHandle(), nullptr) << "the handle from FT_Open is closed";
  EXPECT_EQ(library.CloseDmx(), 0);
  EXPECT_EQ(platform.Boxes().size(), 1u);
  EXPECT_EQ(driver().ClosedHandleCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SetUpFailureTest,
    ::testing::Values(
        SetUpFailureCase{"Open", "FT_Open", 0, expected::kOpenFailed},
        SetUpFailureCase{"Reset", "FT_ResetDevice", 0, expected::kResetFailed},
        SetUpFailureCase{"BaudRate", "FT_SetBaudRate", 0, expected::kBaudRateFailed},
        SetUpFailureCase{"DataCharacteristics", "FT_SetDataCharacteristics", 0,
                         expected::kDataCharacteristicsFailed},
        SetUpFailureCase{"FlowControl", "FT_SetFlowControl", 0, expected::kFlowControlFailed},
        SetUpFailureCase{"Rts", "FT_ClrRts", 0, expected::kRtsFailed},
        SetUpFailureCase{"PurgeTx", "FT_Purge", 0, expected::kPurgeTxFailed},
        SetUpFailureCase{"PurgeRx", "FT_Purge", 1, expected::kPurgeRxFailed}),
    [](const auto& row) { return std::string(row.param.name); });

// When FT_Close fails, the handle is kept, because dropping it would leave the device open with no
// way to close it. The sender isn't started again, so the interface stays open but silent until
// the next CloseDmx, which succeeds because only one failure was set.
TEST_F(OpenCloseTest, FailedCloseKeepsTheInterfaceOpenAndIsRetriedOnTheSameHandle) {
  OpenInterface();
  const d2xx::Handle handle = library.State().FtHandle;
  driver().Fail("FT_Close", 1);
  EXPECT_EQ(library.CloseDmx(), 0);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kCloseFailed));
  EXPECT_TRUE(library.State().InterfaceOpen);
  EXPECT_EQ(platform.ThreadsRunning(), 0) << "the sender is stopped all the same";

  EXPECT_EQ(library.CloseDmx(), 1);
  EXPECT_THAT(BoxesFrom(3), ElementsAre(expected::kClosed));
  const std::vector<fakes::DriverCall> calls = driver().Calls();
  EXPECT_EQ(calls.back().name, "FT_Close");
  EXPECT_EQ(calls.back().handle, handle);
}

// The thread is started only after Ready is dismissed, so the user has already seen both opening
// boxes when it fails. The open then takes everything back: it closes the device without the
// closed box and returns 0.
TEST_F(OpenCloseTest, ASenderThatCannotStartIsNotReportedAsSuccess) {
  platform.threadsCanStart = false;
  EXPECT_EQ(library.Lumivar(), 0);
  EXPECT_THAT(platform.BoxTexts(),
              ElementsAre(expected::kBanner, expected::kReady, expected::kThreadStartFailed));
  EXPECT_FALSE(library.State().InterfaceOpen);
  EXPECT_EQ(driver().OpenHandle(), nullptr);
  EXPECT_EQ(library.CloseDmx(), 0);
  EXPECT_EQ(platform.Boxes().size(), 3u);
}

// The order matters: the sender calls into the driver module, and so does the close, so the module
// may be released only after both are done. The fixture's destructor detaches once more after this
// test.
TEST_F(OpenCloseTest, UnloadWhileSendingStopsClosesThenReleasesTheDriver) {
  OpenInterface();
  library.OnProcessDetach();
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed));
  EXPECT_EQ(platform.ThreadsRunning(), 0);
  EXPECT_EQ(driver().OpenHandle(), nullptr);
  EXPECT_EQ(platform.ModulesHeld(), 0);
}

} // namespace
