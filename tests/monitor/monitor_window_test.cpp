// The real monitor window watching this process send DMX on the virtual interface: what it
// shows, and what its buttons do to the sender.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "monitor_fixture.h"
#include "monitor_layout.h"

namespace monitor_testing {
namespace {

using lumivar::monitor::kFailWritesButton;
using lumivar::monitor::kPlugBackButton;
using lumivar::monitor::kUnplugButton;

// The level the Channel readout shows ("Channel 17: 255 (100%)"); -1 if it shows none.
int FollowedLevel(const MonitorProcess& monitor) {
  unsigned channel = 0;
  unsigned level = 0;
  if (std::sscanf(monitor.Text(Readout::Channel).c_str(), "Channel %u: %u", &channel, &level) !=
      2) {
    return -1;
  }
  return static_cast<int>(level);
}

// The shortest and the longest period of the complete frames, in milliseconds.
std::pair<double, double> PeriodsMs(const std::vector<virtual_interface::Frame>& frames) {
  std::pair<double, double> periods{1e300, 0};
  for (const virtual_interface::Frame& frame : frames) {
    if ((frame.flags & VI_FRAME_COMPLETE) != 0) {
      const double period = static_cast<double>(frame.periodNs) / 1e6;
      periods = {std::min(periods.first, period), std::max(periods.second, period)};
    }
  }
  return periods;
}

using MonitorWindow = MonitorTest;

TEST_F(MonitorWindow, ShowsTheLevelsAndTimesOfTheNewestFrame) {
  device.SetControlCallTime(std::chrono::microseconds(150));
  const Slots slots = SlotPattern(5);
  SendFrames(0xCC, slots);
  ASSERT_TRUE(monitor.WaitForText(Readout::FramesTotal, "3"));
  EXPECT_EQ(monitor.Text(Readout::StartCode), "204 (0xCC)");
  EXPECT_EQ(monitor.Text(Readout::SlotsPerFrame), "512");
  EXPECT_EQ(monitor.Text(Readout::Line), "250000 baud 8N2");
  const std::optional<virtual_interface::Frame> newest = device.NewestCompleteFrame();
  ASSERT_TRUE(newest);
  const struct {
    Readout readout;
    double expected;
  } times[] = {{Readout::BreakLength, static_cast<double>(newest->breakLengthNs) / 1e3},
               {Readout::MarkAfterBreak, static_cast<double>(newest->markAfterBreakNs) / 1e3}};
  for (const auto& time : times) {
    const std::string text = monitor.Text(time.readout);
    ASSERT_TRUE(NumberIn(text)) << text;
    EXPECT_NEAR(*NumberIn(text), time.expected, 0.05) << text;
  }
  // The period is the mean of the frames that the monitor's looks saw: it lies between the
  // shortest and the longest of them, as far as its two decimals go.
  const auto [shortest, longest] = PeriodsMs(device.Frames());
  const std::string period = monitor.Text(Readout::FramePeriod);
  ASSERT_TRUE(NumberIn(period)) << period;
  EXPECT_GE(*NumberIn(period), shortest - 0.005) << period;
  EXPECT_LE(*NumberIn(period), longest + 0.005) << period;
  for (const std::size_t slot : {0u, 1u, 31u, 32u, 255u, 510u, 511u}) {
    ASSERT_TRUE(monitor.FollowChannel(slot));
    EXPECT_EQ(FollowedLevel(monitor), slots[slot]) << "channel " << slot + 1;
  }
}

TEST_F(MonitorWindow, ChannelsBeyondAShortFrameAreNotInIt) {
  const std::uint8_t startCode = 0;
  const std::uint8_t levels[24] = {255, 128, 7};
  std::uint32_t written = 0;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(driver.FT_SetBreakOn(handle), d2xx::kOk);
    ASSERT_EQ(driver.FT_SetBreakOff(handle), d2xx::kOk);
    ASSERT_EQ(driver.FT_Write(handle, &startCode, 1, &written), d2xx::kOk);
    ASSERT_EQ(driver.FT_Write(handle, levels, sizeof levels, &written), d2xx::kOk);
  }
  ASSERT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "24"));
  ASSERT_TRUE(monitor.FollowChannel(1));
  EXPECT_EQ(FollowedLevel(monitor), 128);
  ASSERT_TRUE(monitor.FollowChannel(99));
  EXPECT_EQ(monitor.Text(Readout::Channel), "Channel 100: not in the frame");
}

// How the rate is worked out from the frames the looks saw is tested on its own
// (frame_rate_test.cpp, line_view_test.cpp). Here the window's one figure, read once the
// monitor has looked for well over a second, must be within a quarter of the line's own
// count over the same second: the frames the device counted from a second before the reading
// to the reading, taken from the counts this test keeps every few milliseconds.
TEST_F(MonitorWindow, FramesPerSecondFollowTheSenderAndBothReadoutsTellWhenItStops) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending) {
      SendFrame(driver, handle, 0, SlotPattern(1));
    }
  });
  ASSERT_TRUE(device.WaitForFrames(4, std::chrono::seconds(10)));
  std::vector<std::pair<Clock::time_point, std::uint64_t>> counts;
  const auto countFor = [&](std::chrono::milliseconds span) {
    const auto until = Clock::now() + span;
    while (Clock::now() < until) {
      counts.emplace_back(Clock::now(), device.ReadCounters().framesTotal);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  countFor(std::chrono::milliseconds(2000));
  const std::string shown = monitor.Text(Readout::FramesPerSecond);
  sending = false;
  sender.join();

  // The line's rate over the second before the reading: the monitor's window is its looks of
  // the last second, the newest at most a tenth of a second before the reading.
  const Clock::time_point readAt = counts.back().first;
  const std::uint64_t framesAtReading = counts.back().second;
  const auto windowStart = std::find_if(counts.begin(), counts.end(), [&](const auto& count) {
    return count.first >= readAt - std::chrono::seconds(1);
  });
  const std::chrono::duration<double> span = readAt - windowStart->first;
  const double lineRate = static_cast<double>(framesAtReading - windowStart->second) / span.count();
  const std::optional<double> perSecond = NumberIn(shown);
  ASSERT_TRUE(perSecond.has_value()) << "shows " << shown;
  EXPECT_LT(std::abs(*perSecond - lineRate), lineRate / 4)
      << "shows " << shown << " frames/s, the line carried " << lineRate;
  EXPECT_TRUE(monitor.WaitForText(Readout::FramesPerSecond, "0.0"));
  EXPECT_TRUE(monitor.WaitForText(Readout::FramePeriod, lumivar::monitor::kNothing))
      << "a period beside a line that stopped";
}

// CloseDmx and a new Lumivar(), as a host does them: the frame under way at the close lasts
// until the first break after the new opening. While the interface is closed the monitor
// keeps the last frame, marked as the line's end; once frames come again, no reading of the
// frame period is ever longer than the longest of the frames around the close.
TEST_F(MonitorWindow, NoFramePeriodIsShownAcrossAClose) {
  std::atomic<bool> sending{true};
  const auto sendFor = [&](std::chrono::milliseconds span) {
    sending = true;
    std::thread sender([&] {
      while (sending) {
        SendFrame(driver, handle, 0, SlotPattern(3));
      }
    });
    std::this_thread::sleep_for(span);
    sending = false;
    sender.join();
  };
  sendFor(std::chrono::milliseconds(1200));
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  handle = nullptr;
  const std::string closed = ThisProgramName() + " closed the interface: last frame at ";
  EXPECT_TRUE(WaitFor([&] { return monitor.Text(Readout::Watch).rfind(closed, 0) == 0; }))
      << monitor.Text(Readout::Watch);
  EXPECT_EQ(monitor.Text(Readout::FramesPerSecond), "0.0");
  EXPECT_EQ(monitor.Text(Readout::FramePeriod), lumivar::monitor::kNothing);
  EXPECT_EQ(monitor.Text(Readout::SlotsPerFrame), "512") << "the last frame is kept";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  handle = OpenForDmx(driver);
  std::vector<std::string> periodsShown;
  std::thread reader([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
      periodsShown.push_back(monitor.Text(Readout::FramePeriod));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  sendFor(std::chrono::milliseconds(1500));
  reader.join();
  EXPECT_EQ(monitor.Text(Readout::Watch), WatchingText(GetCurrentProcessId()));

  double longestFrameMs = 0;
  for (const virtual_interface::Frame& frame : device.Frames()) {
    const bool spansTheClose = (frame.flags & VI_FRAME_SPANS_CLOSE) != 0;
    EXPECT_EQ(spansTheClose, frame.periodNs > 1000000000) << "frame " << frame.number;
    if ((frame.flags & VI_FRAME_COMPLETE) != 0 && !spansTheClose) {
      longestFrameMs = std::max(longestFrameMs, static_cast<double>(frame.periodNs) / 1e6);
    }
  }
  bool periodSeen = false;
  for (const std::string& period : periodsShown) {
    if (const std::optional<double> shown = NumberIn(period)) {
      periodSeen = true;
      EXPECT_LE(*shown, longestFrameMs + 0.005) << "the longest frame lasted " << longestFrameMs;
    }
  }
  EXPECT_TRUE(periodSeen) << "no frame period shown after the new opening";
}

// A person drags the window to any size: it goes no smaller than its smallest, where the grid
// still holds every channel in readable cells, and a click on a cell follows its channel.
TEST_F(MonitorWindow, ReflowsItsGridAtItsSmallestSize) {
  const Slots slots = SlotPattern(11);
  SendFrames(0, slots);
  ASSERT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));
  SetWindowPos(monitor.Window(), nullptr, 0, 0, 200, 150,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(monitor.Window(), &client);
  EXPECT_EQ(client.right, lumivar::monitor::kSmallestClientWidth);
  EXPECT_EQ(client.bottom, lumivar::monitor::kSmallestClientHeight);
  const lumivar::monitor::SlotGridLayout cells = monitor.Cells();
  EXPECT_TRUE(cells.Readable()) << cells.cellWidth << " x " << cells.cellHeight;
  EXPECT_NE(cells.columns, lumivar::monitor::kNaturalColumns) << "the grid did not reflow";
  for (const std::size_t slot : {0u, 31u, 300u, 511u}) {
    ASSERT_TRUE(monitor.FollowChannel(slot));
    EXPECT_EQ(FollowedLevel(monitor), slots[slot]) << "channel " << slot + 1;
  }
}

TEST_F(MonitorWindow, UnplugAndPlugBackReachTheSender) {
  ASSERT_TRUE(monitor.WaitForText(Readout::Device, "Plugged in"));
  EXPECT_FALSE(monitor.Enabled(kPlugBackButton));
  ASSERT_TRUE(Press(kUnplugButton));
  const std::uint8_t byte = 0;
  std::uint32_t written = 0;
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_TRUE(monitor.WaitForText(Readout::Device, "Unplugged"));
  EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open, stale since unplugged"));
  EXPECT_TRUE(WaitFor([&] { return monitor.Enabled(kPlugBackButton); }));
  EXPECT_FALSE(monitor.Enabled(kUnplugButton));

  ASSERT_TRUE(Press(kPlugBackButton));
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
  handle = OpenForDmx(driver);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kOk);
  EXPECT_TRUE(monitor.WaitForText(Readout::Device, "Plugged in"));
  EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open"));
  EXPECT_TRUE(WaitFor([&] { return monitor.Enabled(kUnplugButton); }));
}

TEST_F(MonitorWindow, FailNextWritesFailsTheNextTwoWrites) {
  ASSERT_TRUE(monitor.WaitForText(Readout::Device, "Plugged in"));
  ASSERT_TRUE(Press(kFailWritesButton));
  const std::uint8_t byte = 0;
  std::uint32_t written = 0;
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kOk);
  EXPECT_EQ(device.ReadCounters().devicePresent, 1u) << "the device stays in";
}

TEST_F(MonitorWindow, CountsWhatMustNeverHappen) {
  EXPECT_TRUE(monitor.WaitForText(Readout::CallsOnClosedHandle, "0"));
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  const std::uint8_t byte = 0;
  std::uint32_t written = 0;
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kInvalidHandle);
  handle = OpenForDmx(driver);
  EXPECT_TRUE(monitor.WaitForText(Readout::CallsOnClosedHandle, "1"));

  const std::uint64_t slowCall = device.ReadCounters().callsTotal;
  device.SetControlCallTime(std::chrono::milliseconds(500));
  std::thread slow([&] { EXPECT_EQ(driver.FT_ResetDevice(handle), d2xx::kOk); });
  while (!device.ReadCall(slowCall))
    Sleep(1);
  device.SetControlCallTime(std::chrono::nanoseconds(0));
  EXPECT_EQ(driver.FT_ClrRts(handle), d2xx::kOk);
  slow.join();
  EXPECT_TRUE(monitor.WaitForText(Readout::OverlappingCalls, "1"));
}

} // namespace
} // namespace monitor_testing
