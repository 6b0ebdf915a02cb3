// The library under repetition, bounded by counts: loading and unloading, opening and
// closing, loading, opening and unloading while sending, losing and regaining the interface,
// and host threads handing over frames as fast as they can. After each, the process holds the
// handles of every type, the threads and the address space it held before, within what Wine
// itself keeps, and the driver never saw a call on a closed handle or two calls at once. Each
// prints its figures.
#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <thread>

#include "dll_fixture.h"
#include "footprint_check.h"

namespace {

using lumivar::footprint::Footprint;
using lumivar::footprint::Slack;

// Plain loads and unloads: with a plain C DLL that leaks nothing, Wine itself added up to 5
// handles (registry keys, a mapping) and 8 MB over a thousand of them.
constexpr Slack kLoadCyclesSlack{8, 12 * kMebibyte};

class DllSoakTest : public DllTest {
protected:
  // Every soak holds Lumivar.dll's imports, so that its unloads count only the library.
  const ImportsHeld imports{dll.Module()};
};

TEST_F(DllSoakTest, AThousandLoadAndUnloadCycles) {
  dll.Unload();
  const Footprint before = Footprint::Now();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    HMODULE library = LoadLibraryA("Lumivar.dll");
    ASSERT_NE(library, nullptr) << "cycle " << cycle;
    FreeLibrary(library);
  }
  EXPECT_TRUE(robot->Boxes().empty()) << "loading and unloading shows nothing";
  ExpectFootprintBackTo(before, kLoadCyclesSlack);
}

TEST_F(DllSoakTest, AThousandOpenAndCloseCycles) {
  OpenCloseAndReload(dll, *robot);
  const Footprint before = Footprint::Now();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_EQ(dll.Lumivar(), 1) << "cycle " << cycle;
    ASSERT_EQ(ThreadCount(), before.threads + 1) << "one sender, cycle " << cycle;
    ASSERT_EQ(dll.CloseDmx(), 1) << "cycle " << cycle;
  }
  EXPECT_TRUE(robot->WaitUntilNoneOpen());
  EXPECT_EQ(robot->Boxes().size(), 3003u);
  dll.Load(); // the library keeps its last stopped sender's handles until then
  ExpectFootprintBackTo(before, kOpeningSlack);
  ExpectNoViolations();
}

TEST_F(DllSoakTest, AHundredLoadOpenUnloadCyclesWhileSending) {
  OpenCloseAndReload(dll, *robot);
  dll.Unload();
  const Footprint before = Footprint::Now();
  for (int cycle = 0; cycle < 100; ++cycle) {
    LumivarDll library;
    const std::uint64_t frames = device.ReadCounters().framesTotal;
    ASSERT_EQ(library.Lumivar(), 1) << "cycle " << cycle;
    ASSERT_TRUE(WaitFor([&] { return device.ReadCounters().framesTotal > frames; }));
  }
  EXPECT_TRUE(robot->WaitUntilNoneOpen());
  EXPECT_EQ(OpenHandle(), 0u);
  ExpectFootprintBackTo(before, kOpeningSlack);
  ExpectNoViolations();
}

// Compared while the interface is open and sending, before and after: the same sender and
// the same device handle throughout, every lost connection's handle closed.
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
  const Footprint before = Footprint::Now();
  for (int cycle = 0; cycle < 200 && !HasFatalFailure(); ++cycle) {
    unplugAndPlugBack(cycle);
  }
  ExpectFootprintBackTo(before, kOpeningSlack);
  ExpectNoViolations();
}

// Four host threads, each handing over frames of one value as fast as it can, all of them
// while the frames go out: every frame on the line is all one value, one of theirs or the
// zeros from before they began. Which thread's frame is the latest when the sender takes one
// is the system's scheduling: on two cores one thread can be the latest every time.
TEST_F(DllSoakTest, FourThreadsUpdatingForTwoThousandFrames) {
  Script({Answer::Ok});
  dll.SetDmxRate(0);
  OpenInterface();
  const std::uint64_t first = device.ReadCounters().framesTotal;
  std::atomic<bool> done{false};
  std::array<std::atomic<std::uint64_t>, 4> updates{};
  std::vector<std::thread> hosts;
  for (std::uint8_t value = 1; value <= 4; ++value) {
    hosts.emplace_back([&, value] {
      std::uint8_t frame[512];
      std::fill(std::begin(frame), std::end(frame), value);
      while (!done) {
        dll.UpdateDmx(frame);
        ++updates[value - 1];
      }
    });
  }
  std::set<int> seen;
  std::uint64_t checked = first;
  while (checked < first + 2000) {
    ASSERT_TRUE(device.WaitForFrames(checked + 1, std::chrono::seconds(10)));
    for (; checked < device.CompleteFrames(); ++checked) {
      const auto frame = device.ReadFrame(checked);
      ASSERT_TRUE(frame.has_value()) << "frame " << checked << " was overwritten unread";
      ASSERT_EQ(frame->slotCount, 512u);
      ASSERT_TRUE(std::all_of(frame->slots, frame->slots + 512,
                              [&](std::uint8_t v) { return v == frame->slots[0]; }))
          << "frame " << checked << " is torn";
      seen.insert(frame->slots[0]);
    }
  }
  const std::array<std::uint64_t, 4> whileSending = {updates[0], updates[1], updates[2],
                                                     updates[3]};
  done = true;
  for (std::thread& host : hosts) host.join();
  for (std::uint64_t count : whileSending) EXPECT_GT(count, 0u) << "a host thread never ran";
  EXPECT_LE(*seen.rbegin(), 4) << "a frame nobody handed over";
  EXPECT_GE(*seen.rbegin(), 1) << "no host thread's frame reached the line";
  ExpectNoViolations();
}

} // namespace
