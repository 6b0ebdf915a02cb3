// CloseDmx, and unloading the library, from the host while the sender is in each place it can
// be: inside each of its driver calls, in its pause, in each of its boxes, and inside the
// set-up of a reconnect. Every case ends with the device given back, the interface closed or
// not as the place says, no driver call of the sender after the stop, no box left on screen,
// and, once the library is unloaded, nothing of the process's left behind.
#include <algorithm>
#include <chrono>
#include <climits>

#include "dll_fixture.h"
#include "footprint_check.h"

namespace {

using namespace std::chrono_literals;

enum class Stop { CloseDmx, Unload };

class StopMatrixTest;

struct Place {
  const char* name;
  void (StopMatrixTest::*reach)();
  bool interfaceOpen; // what the stop finds: then it closes the device with its box
};

struct StopCase {
  Place place;
  Stop stop;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.place.name << (c.stop == Stop::CloseDmx ? "_CloseDmx" : "_Unload");
}

class StopMatrixTest : public DllTest, public ::testing::WithParamInterface<StopCase> {
public:
  // Driving the sender to each place. Each returns with the sender there.
  void InBreak() { OpenAndWaitInCall(VI_FT_SetBreakOn, 0); }
  void InStartCodeWrite() { OpenAndWaitInCall(VI_FT_Write, 1); }
  void InSlotWrite() { OpenAndWaitInCall(VI_FT_Write, 512); }
  void InPause() {
    Script({Answer::Ok});
    // The longest pause there is: a stop that did not cut it short would hang the test.
    dll.SetDmxRate(INT_MAX);
    OpenInterface(0);
    ASSERT_TRUE(WaitForTheFirstFrameAndNoCall());
  }
  void InWriteErrorBox() { LoseTheInterfaceAndHoldBox({Answer::Leave}, 0); }
  void InQuestion() { LoseTheInterfaceAndHoldBox({Answer::Ok, Answer::Ok, Answer::Leave}, 2); }
  void InReconnectNotice() {
    LoseTheInterfaceAndHoldBox({Answer::Ok, Answer::Ok, Answer::Yes, Answer::Leave}, 3);
  }
  void InDisabledNotice() {
    LoseTheInterfaceAndHoldBox({Answer::Ok, Answer::Ok, Answer::No, Answer::Leave}, 3);
  }
  void InReconnectBanner() {
    LoseTheInterfaceAndHoldBox({Answer::Ok, Answer::Ok, Answer::Leave, Answer::Ok, Answer::Leave}, 2);
    device.SetDevicePresent(true);
    ASSERT_TRUE(robot->AnswerBox(2, Answer::Yes));
    HoldBox(4, expected::kBanner);
  }
  void InReconnectFailureBox() {
    LoseTheInterfaceAndHoldBox({Answer::Ok, Answer::Ok, Answer::Yes, Answer::Ok, Answer::Leave}, 4);
  }
  void InsideReconnectSetUp() {
    OpenInterface();
    device.SetHold(VI_FT_SetBaudRate, 2s);
    Script({Answer::Ok, Answer::Ok, Answer::Leave, Answer::Ok});
    UnplugBetweenFrames(device);
    ASSERT_TRUE(robot->WaitForBoxes(3));
    device.SetDevicePresent(true);
    ASSERT_TRUE(robot->AnswerBox(2, Answer::Yes));
    WaitInCall(VI_FT_SetBaudRate, 0);
  }

protected:
  void StopAndExpectNothingAfter(const StopCase& c);
  void OpenInterface(std::uint64_t frames = 2) {
    ASSERT_EQ(dll.Lumivar(), 1) << lumivar::boxrobot::Describe(robot->Boxes());
    ASSERT_TRUE(WaitForFrames(frames));
  }
  // Holds every call of `entryPoint` for a while and waits until the sender is inside one
  // (`bytes`: which write, by its count).
  void OpenAndWaitInCall(VirtualInterfaceEntryPoint entryPoint, std::uint64_t bytes) {
    device.SetHold(entryPoint, 400ms);
    ASSERT_EQ(dll.Lumivar(), 1);
    WaitInCall(entryPoint, bytes);
  }
  void WaitInCall(VirtualInterfaceEntryPoint entryPoint, std::uint64_t bytes) {
    ASSERT_TRUE(WaitFor([&] {
      const auto call = device.CallInProgress();
      return call && call->entryPoint == entryPoint &&
             (entryPoint != VI_FT_Write || call->arguments[2] == bytes);
    }));
    sender = device.CallInProgress()->threadId;
  }
  // Opens, pulls the device out and answers the boxes that follow by `script`, holding box
  // `held` open.
  void LoseTheInterfaceAndHoldBox(std::vector<Answer> script, std::size_t held) {
    OpenInterface();
    Script(std::move(script));
    UnplugBetweenFrames(device);
    ASSERT_TRUE(robot->WaitForBoxes(held + 1)) << lumivar::boxrobot::Describe(robot->Boxes());
    heldBox = held;
    sender = robot->Box(held).threadId;
  }
  void HoldBox(std::size_t index, const std::string& text) {
    ASSERT_TRUE(robot->WaitForBoxes(index + 1));
    const auto box = robot->Box(index);
    ASSERT_EQ(box.title + " / " + box.text, text);
    heldBox = index;
  }

  std::optional<std::size_t> heldBox;
  std::uint32_t sender = 0;
};

TEST_P(StopMatrixTest, EndsWithTheDeviceFreeAndNothingAfterTheStop) {
  const StopCase c = GetParam();
  const ImportsHeld imports(dll.Module());
  OpenCloseAndReload(dll, *robot);
  ASSERT_TRUE(device.Reset());
  const lumivar::footprint::Footprint before = ReadWithTheLibraryUnloaded(dll, robot);
  (this->*c.place.reach)();
  if (HasFatalFailure()) {
    return;
  }
  StopAndExpectNothingAfter(c);
  // After a CloseDmx the library keeps its stopped sender's handles until it opens again or
  // is unloaded.
  ExpectBackWithTheLibraryUnloaded(dll, robot, before);
}

// The stop, and what follows it on the screen and in the driver. The records it reads (the
// boxes, the driver's calls) are gone once it returns, before the footprint is read again.
void StopMatrixTest::StopAndExpectNothingAfter(const StopCase& c) {
  const std::size_t boxesBefore = robot->Boxes().size();
  if (c.stop == Stop::CloseDmx) {
    EXPECT_EQ(dll.CloseDmx(), c.place.interfaceOpen ? 1 : 0);
  } else {
    dll.Unload();
  }
  const std::uint64_t callsAfterStop = device.ReadCounters().callsTotal;

  EXPECT_TRUE(robot->WaitUntilNoneOpen()) << "no box of the sender is left";
  if (heldBox) {
    EXPECT_EQ(robot->Box(*heldBox).outcome, Outcome::Vanished) << "the stop took the box away";
  }
  const std::vector<std::string> boxes = BoxesFrom(boxesBefore);
  if (c.place.interfaceOpen) {
    EXPECT_THAT(boxes, ::testing::ElementsAre(expected::kClosed));
  } else {
    EXPECT_THAT(boxes, ::testing::IsEmpty());
  }
  EXPECT_EQ(OpenHandle(), 0u) << "the device is given back";
  Sleep(200);
  EXPECT_EQ(device.ReadCounters().callsTotal, callsAfterStop) << "nothing calls the driver after";
  // Up to the host's close, if it made one (the sender may have closed a lost device itself),
  // every call returned, and returned before that close began.
  const std::vector<virtual_interface::Call> calls = device.Calls();
  const auto hostClose = std::find_if(calls.begin(), calls.end(), [&](const auto& call) {
    return call.entryPoint == VI_FT_Close && call.threadId != sender;
  });
  ExpectReturnedBeforeTheClose(calls, static_cast<std::size_t>(hostClose - calls.begin()));
  ExpectNoViolations();
}

const Place kPlaces[] = {
    {"InBreak", &StopMatrixTest::InBreak, true},
    {"InStartCodeWrite", &StopMatrixTest::InStartCodeWrite, true},
    {"InSlotWrite", &StopMatrixTest::InSlotWrite, true},
    {"InPause", &StopMatrixTest::InPause, true},
    {"InWriteErrorBox", &StopMatrixTest::InWriteErrorBox, true},
    {"InQuestion", &StopMatrixTest::InQuestion, true},
    {"InReconnectNotice", &StopMatrixTest::InReconnectNotice, true},
    {"InDisabledNotice", &StopMatrixTest::InDisabledNotice, true},
    {"InReconnectBanner", &StopMatrixTest::InReconnectBanner, true},
    {"InReconnectFailureBox", &StopMatrixTest::InReconnectFailureBox, false},
    {"InsideReconnectSetUp", &StopMatrixTest::InsideReconnectSetUp, false},
};

std::vector<StopCase> AllCases() {
  std::vector<StopCase> cases;
  for (const Place& place : kPlaces) {
    cases.push_back({place, Stop::CloseDmx});
    cases.push_back({place, Stop::Unload});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Places, StopMatrixTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& row) {
                           return std::string(row.param.place.name) +
                                  (row.param.stop == Stop::CloseDmx ? "_CloseDmx" : "_Unload");
                         });

} // namespace
