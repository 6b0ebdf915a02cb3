// The tour on a screen of a given size, a virtual display of its own that
// check_tour_on_screen.sh starts with a Wine session of its own: LumivarTour.exe started as a
// double-click starts it opens the tester and the monitor side by side, both wholly within
// the screen's work area, the tester at the size its layout gives it and the monitor at the
// size it opens at where there is room for it, else sized to the room beside the tester, its
// grid's cells readable. Prints the windows' rectangles.
// Usage: tour_screen_test.exe <try folder> <width> <height> [GoogleTest options]
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout.h"
#include "monitor_layout.h"
#include "monitor_process.h"
#include "tester_process.h"
#include "tour_run.h"
#include "waiting.h"

namespace {

std::string tryFolder;
int screenWidth = 0;
int screenHeight = 0;

RECT FrameOf(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

SIZE ClientSizeOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const RECT& frame) {
  return std::to_string(frame.left) + "," + std::to_string(frame.top) + " " +
         std::to_string(frame.right - frame.left) + " x " +
         std::to_string(frame.bottom - frame.top);
}

// What the tour says once it has placed both windows.
constexpr const char* kPlaced = "== The tester, on the virtual interface, and the monitor";

TEST(TourOnAScreen, TheTesterAndTheMonitorLieSideBySideWithinTheWorkArea) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), screenWidth) << "not the screen asked for";
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), screenHeight) << "not the screen asked for";
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);

  TourRun tour(tryFolder + "\\LumivarTour.exe", "", TourRun::Start::ByAScript);
  ASSERT_TRUE(tour.Started());
  const DWORD testerId = tour.WaitForChild("LumivarTester.exe");
  const DWORD monitorId = tour.WaitForChild("LumivarMonitor.exe");
  ASSERT_NE(testerId, 0u) << "the tour started no tester";
  ASSERT_NE(monitorId, 0u) << "the tour started no monitor";
  {
    // Both windows are closed at the end of this block, as a person closes them.
    TesterProcess tester(testerId);
    MonitorProcess monitor(monitorId);
    ASSERT_TRUE(WaitFor([&] { return tour.Said().find(kPlaced) != std::string::npos; }))
        << "the tour said: " << tour.Said();
    const RECT testerFrame = FrameOf(tester.Window());
    const RECT monitorFrame = FrameOf(monitor.Window());
    const SIZE monitorClient = ClientSizeOf(monitor.Window());
    const lumivar::monitor::SlotGridLayout cells = monitor.Cells();
    std::printf("screen %d x %d, work area %s: tester %s, monitor %s, its grid %d columns of %d x "
                "%d\n",
                screenWidth, screenHeight, Text(work).c_str(), Text(testerFrame).c_str(),
                Text(monitorFrame).c_str(), cells.columns, cells.cellWidth, cells.cellHeight);

    EXPECT_TRUE(Within(testerFrame, work)) << "the tester leaves the work area";
    EXPECT_TRUE(Within(monitorFrame, work)) << "the monitor leaves the work area";
    EXPECT_FALSE(Overlap(testerFrame, monitorFrame)) << "the windows overlap";
    EXPECT_GE(monitorFrame.left, testerFrame.right) << "the monitor is not beside the tester";
    const SIZE testerClient = ClientSizeOf(tester.Window());
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(testerClient.cx,
              lumivar::tester::TwipsToPixels(lumivar::tester::kClientWidthTwips, dpiX));
    EXPECT_EQ(testerClient.cy,
              lumivar::tester::TwipsToPixels(lumivar::tester::kClientHeightTwips, dpiY));
    EXPECT_TRUE(cells.Readable()) << "cells of " << cells.cellWidth << " x " << cells.cellHeight;

    // The monitor as it opens, where it fits beside the tester; else as tall as the work area.
    const int frameWidth = monitorFrame.right - monitorFrame.left - monitorClient.cx;
    const int frameHeight = monitorFrame.bottom - monitorFrame.top - monitorClient.cy;
    const bool roomForItsOwnSize =
        monitorFrame.left + lumivar::monitor::kNaturalClientWidth + frameWidth <= work.right &&
        lumivar::monitor::kNaturalClientHeight + frameHeight <= work.bottom - work.top;
    if (roomForItsOwnSize) {
      EXPECT_EQ(monitorClient.cx, lumivar::monitor::kNaturalClientWidth);
      EXPECT_EQ(monitorClient.cy, lumivar::monitor::kNaturalClientHeight);
    } else {
      EXPECT_EQ(monitorFrame.bottom - monitorFrame.top, work.bottom - work.top);
    }
  }
  EXPECT_EQ(tour.WaitForExitCode(), 0u) << "the tour did not end well once both windows closed";
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 4) {
    std::printf("usage: tour_screen_test.exe <try folder> <width> <height> [GoogleTest options]\n");
    return 2;
  }
  tryFolder = argv[1];
  screenWidth = std::atoi(argv[2]);
  screenHeight = std::atoi(argv[3]);
  return RUN_ALL_TESTS();
}
