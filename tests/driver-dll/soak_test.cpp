// The library under repetition, bounded by counts: loading and unloading, opening and
// closing, loading, opening and unloading while sending, losing and regaining the interface,
// and host threads handing over frames as fast as they can. After each, the process holds the
// handles of every type, the threads, the address space and the heap it held before, within
// what Wine itself keeps, and the driver never saw a call on a closed handle or two calls at
// once. The cycles are also read at the first and the last, with the library loaded, where
// what the library gives back only at its unload is still held. Each prints its figures.
#include <algorithm>
#include <array>
#include <atomic>
#include <set>

#include "dll_fixture.h"
#include "footprint_check.h"

namespace {

using lumivar::footprint::Footprint;
using lumivar::footprint::Slack;

class DllSoakTest : public DllTest {
protected:
  // The robot's records grow with every box it sees, and they are the test's, not the
  // library's: every reading is taken with a fresh robot that has answered one box.
  Footprint ReadWithAFreshRobot() {
    RenewTheRobot();
    return Footprint::Quietest();
  }
  void ExpectBackWithAFreshRobot(const Footprint& before, const Slack& slack) {
    RenewTheRobot();
    ExpectFootprintBackTo(before, slack);
  }
  void ExpectNoGrowthWithAFreshRobot(const Footprint& first, const Slack& slack) {
    RenewTheRobot();
    ExpectNoGrowthSinceTheFirstCycle(first, slack);
  }
  void RenewTheRobot() {
    Script({});
    ShowABoxForTheRobot();
  }
  void UpdateFromFourThreads(std::uint64_t frames);

  // Every soak holds Lumivar.dll's imports, so that its unloads count only the library.
  const ImportsHeld imports{dll.Module()};
};

constexpr int kLoadCycles = 1000;

TEST_F(DllSoakTest, AThousandLoadAndUnloadCycles) {
  dll.Unload();
  const Footprint before = ReadWithAFreshRobot();
  Footprint firstLoaded;
  for (int cycle = 0; cycle < kLoadCycles; ++cycle) {
    HMODULE library = LoadLibraryA("Lumivar.dll");
    ASSERT_NE(library, nullptr) << "cycle " << cycle;
    if (cycle == 0) {
      firstLoaded = Footprint::Quietest();
    } else if (cycle == kLoadCycles - 1) {
      ExpectNoGrowthSinceTheFirstCycle(firstLoaded, kSoakSlack);
    }
    FreeLibrary(library);
  }
  EXPECT_THAT(BoxesFrom(1), ::testing::IsEmpty()) << "loading and unloading shows nothing";
  ExpectFootprintBackTo(before, kSoakSlack);
}

constexpr int kOpenCloseCycles = 1000;

TEST_F(DllSoakTest, AThousandOpenAndCloseCycles) {
  OpenCloseAndReload(dll, *robot);
  const Footprint before = ReadWithAFreshRobot();
  std::size_t boxes = 0;
  const auto openAndClose = [&](int cycle) {
    ASSERT_EQ(dll.Lumivar(), 1) << "cycle " << cycle;
    ASSERT_EQ(ThreadCount(), before.threads + 1) << "one sender, cycle " << cycle;
    ASSERT_EQ(dll.CloseDmx(), 1) << "cycle " << cycle;
  };
  const auto countBoxes = [&] {
    EXPECT_TRUE(robot->WaitUntilNoneOpen());
    boxes += BoxesFrom(1).size(); // all but the test's own
  };
  openAndClose(0);
  countBoxes();
  const Footprint first = ReadWithAFreshRobot();
  for (int cycle = 1; cycle < kOpenCloseCycles && !HasFatalFailure(); ++cycle) {
    openAndClose(cycle);
  }
  countBoxes();
  EXPECT_EQ(boxes, 3u * kOpenCloseCycles);
  ExpectNoGrowthWithAFreshRobot(first, kSoakSlack);
  dll.Load(); // the library keeps its last stopped sender's handles until then
  ExpectBackWithAFreshRobot(before, kSoakSlack);
  ExpectNoViolations();
}

constexpr int kLoadOpenUnloadCycles = 100;

TEST_F(DllSoakTest, AHundredLoadOpenUnloadCyclesWhileSending) {
  OpenCloseAndReload(dll, *robot);
  dll.Unload();
  const Footprint before = ReadWithAFreshRobot();
  Footprint firstSending;
  for (int cycle = 0; cycle < kLoadOpenUnloadCycles; ++cycle) {
    LumivarDll library;
    const std::uint64_t frames = device.ReadCounters().framesTotal;
    ASSERT_EQ(library.Lumivar(), 1) << "cycle " << cycle;
    ASSERT_TRUE(WaitFor([&] { return device.ReadCounters().framesTotal > frames; }));
    if (cycle == 0) {
      firstSending = ReadWithAFreshRobot();
    } else if (cycle == kLoadOpenUnloadCycles - 1) {
      ExpectNoGrowthWithAFreshRobot(firstSending, kSoakSlack);
    }
  }
  EXPECT_TRUE(robot->WaitUntilNoneOpen());
  EXPECT_EQ(OpenHandle(), 0u);
  ExpectBackWithAFreshRobot(before, kSoakSlack);
  ExpectNoViolations();
}

// Compared while the interface is open and sending, before and after: the same sender and
// the same device handle throughout, every lost connection's handle closed. The one slack is
// the sender's handle to its message queue (a type Wine gives no name), which the sender
// opens at its first wait inside a box of its own: a box answered before its thread waits
// leaves it unopened, so the sender may open it at any cycle. Seen here: unnamed type 1 -> 2
// after the first cycle, then steady. It is one for the thread, never one a cycle.
const Slack kSenderQueueSlack{{{"unnamed type", 1}}, kSoakSlack.addressSpace, kSoakSlack.heap};

TEST_F(DllSoakTest, TwoHundredUnplugAndPlugBackCyclesAnsweredYes) {
  OpenInterface();
  const auto unplugAndPlugBack = [this](int cycle) {
    // Two write errors, the question (left open while the device comes back), the
    // reconnect notice and the new banner.
    Script({Answer::Ok, Answer::Ok, Answer::Leave, Answer::Ok, Answer::Ok});
    UnplugBetweenFrames(device);
    ASSERT_TRUE(robot->WaitForBoxes(3)) << "cycle " << cycle;
    device.SetDevicePresent(true);
    const std::uint64_t frames = device.ReadCounters().framesTotal;
    ASSERT_TRUE(robot->AnswerBox(2, Answer::Yes));
    ASSERT_TRUE(WaitFor([&] { return device.ReadCounters().framesTotal > frames + 1; }))
        << "cycle " << cycle << "\n" << lumivar::boxrobot::Describe(robot->Boxes());
    ASSERT_TRUE(robot->WaitUntilNoneOpen());
  };
  unplugAndPlugBack(-1);
  const Footprint first = ReadWithAFreshRobot();
  for (int cycle = 0; cycle < 200 && !HasFatalFailure(); ++cycle) {
    unplugAndPlugBack(cycle);
  }
  ExpectNoGrowthWithAFreshRobot(first, kSenderQueueSlack);
  ExpectNoViolations();
}

// A host thread that hands over frames of one value until it is told to stop. Started with
// CreateThread rather than std::thread: the C++ runtime's threads keep a record of each one
// ended (900 bytes) and, at times, an event of their lock, which the footprint would count
// as the library's.
struct HostThread {
  LumivarDll* dll;
  std::uint8_t value;
  const std::atomic<bool>* done;
  std::atomic<std::uint64_t> updates{0};
  HANDLE thread = nullptr;

  static DWORD WINAPI Run(LPVOID self) {
    auto* host = static_cast<HostThread*>(self);
    std::uint8_t frame[512];
    std::fill(std::begin(frame), std::end(frame), host->value);
    while (!*host->done) {
      host->dll->UpdateDmx(frame);
      ++host->updates;
    }
    return 0;
  }
};

// Four host threads, each handing over frames of one value as fast as it can, all of them
// while the frames go out: every frame on the line is all one value, one of theirs or the
// zeros from before they began. Which thread's frame is the latest when the sender takes one
// is the system's scheduling: on two cores one thread can be the latest every time. Read
// while sending, before and after, the footprint shows that no hand-over keeps anything.
TEST_F(DllSoakTest, FourThreadsUpdatingForTwoThousandFrames) {
  Script({Answer::Ok});
  dll.SetDmxRate(0);
  OpenInterface();
  const Footprint before = ReadWithAFreshRobot();
  UpdateFromFourThreads(2000);
  ExpectBackWithAFreshRobot(before, kSoakSlack);
  ExpectNoViolations();
}

// The host threads and the test's records of the frames end with this function, before the
// footprint is read again.
void DllSoakTest::UpdateFromFourThreads(std::uint64_t frames) {
  const std::uint64_t first = device.ReadCounters().framesTotal;
  std::atomic<bool> done{false};
  std::array<HostThread, 4> hosts{{{&dll, 1, &done}, {&dll, 2, &done}, {&dll, 3, &done},
                                   {&dll, 4, &done}}};
  for (HostThread& host : hosts) {
    host.thread = CreateThread(nullptr, 0, HostThread::Run, &host, 0, nullptr);
    ASSERT_NE(host.thread, nullptr);
  }
  std::set<int> seen;
  std::uint64_t checked = first;
  while (checked < first + frames && !HasFailure()) {
    EXPECT_TRUE(device.WaitForFrames(checked + 1, std::chrono::seconds(10)));
    for (; checked < device.CompleteFrames() && !HasFailure(); ++checked) {
      const auto frame = device.ReadFrame(checked);
      EXPECT_TRUE(frame.has_value()) << "frame " << checked << " was overwritten unread";
      EXPECT_TRUE(frame && frame->slotCount == 512u) << "frame " << checked;
      EXPECT_TRUE(frame && std::all_of(frame->slots, frame->slots + 512,
                                       [&](std::uint8_t v) { return v == frame->slots[0]; }))
          << "frame " << checked << " is torn";
      seen.insert(frame ? frame->slots[0] : 0);
    }
  }
  std::array<std::uint64_t, 4> whileSending{};
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    whileSending[i] = hosts[i].updates;
  }
  done = true;
  for (const HostThread& host : hosts) {
    WaitForSingleObject(host.thread, INFINITE);
    CloseHandle(host.thread);
  }
  for (std::uint64_t count : whileSending) EXPECT_GT(count, 0u) << "a host thread never ran";
  EXPECT_LE(*seen.rbegin(), 4) << "a frame nobody handed over";
  EXPECT_GE(*seen.rbegin(), 1) << "no host thread's frame reached the line";
}

} // namespace
