// The monitor as a person sees it on screen: a count of what must never happen in white on
// red, and its picture while frames go out, kept as screenshots/monitor.png in the Windows
// build folder (the README shows a copy of it). These tests run alone (RUN_SERIAL), so that
// no other test's window covers the monitor.
#include <atomic>
#include <thread>

#include "monitor_fixture.h"
#include "slot_grid_layout.h"

namespace monitor_testing {
namespace {

using lumivar::monitor::ReadoutId;

// A scene that shows what the monitor is for: a few channels fading up and down frame after
// frame (lit as changed), a fixed look on the others, a short gap of dark channels.
Slots Scene(std::uint32_t frame) {
  Slots slots{};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i] = static_cast<std::uint8_t>((i * 37) % 256);
  }
  for (std::size_t i = 0; i < 12; ++i) {
    const std::uint32_t phase = (frame * 6 + static_cast<std::uint32_t>(i) * 21) % 510;
    slots[i] = static_cast<std::uint8_t>(phase < 256 ? phase : 510 - phase);
  }
  for (std::size_t i = 40; i < 48; ++i) {
    slots[i] = 0;
  }
  return slots;
}

using MonitorPicture = MonitorTest;

TEST_F(MonitorPicture, ACountOfWhatMustNeverHappenStandsOutInRed) {
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  const std::uint8_t byte = 0;
  std::uint32_t written = 0;
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kInvalidHandle);
  handle = nullptr;
  ASSERT_TRUE(monitor.WaitForText(Readout::CallsOnClosedHandle, "1"));
  ASSERT_TRUE(monitor.WaitForText(Readout::OverlappingCalls, "0"));
  const COLORREF red = RGB(198, 40, 40);
  EXPECT_EQ(monitor.Snapshot(ReadoutId(Readout::CallsOnClosedHandle)).At(1, 1), red);
  EXPECT_NE(monitor.Snapshot(ReadoutId(Readout::OverlappingCalls)).At(1, 1), red);
}

TEST_F(MonitorPicture, WhileFramesGoOut) {
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    for (std::uint32_t frame = 0; sending; ++frame) {
      SendFrame(driver, handle, 0, Scene(frame));
    }
  });
  ASSERT_TRUE(monitor.FollowChannel(4));
  const bool rateShown =
      WaitFor([&] { return NumberIn(monitor.Text(Readout::FramesPerSecond)).value_or(0) > 1; });
  std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // a full window of the rate
  const Picture picture = monitor.Snapshot();
  sending = false;
  sender.join();
  ASSERT_TRUE(rateShown);

  // A pixel of the gap between the first two cells: the picture holds the drawn grid.
  RECT window;
  RECT grid;
  GetWindowRect(monitor.Window(), &window);
  GetWindowRect(GetDlgItem(monitor.Window(), lumivar::monitor::kSlotGrid), &grid);
  EXPECT_EQ(
      picture.At(grid.left - window.left + lumivar::monitor::kCellWidth, grid.top - window.top + 5),
      RGB(24, 26, 30));

  const std::string folder = ProgramFolder() + "\\..\\..\\screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_TRUE(SavePicture(picture, folder + "\\monitor.png"));
}

} // namespace
} // namespace monitor_testing
