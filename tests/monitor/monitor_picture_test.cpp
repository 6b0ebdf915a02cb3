// The monitor as a person sees it on screen: a count of what must never happen in white on
// red, every cell's level with room at both sides at any size, the legend's colours, the grey
// bars of a line that ended, and its picture while frames go out, kept as
// screenshots/monitor.png in the Windows build folder (the README shows a copy of it). These
// tests run alone (RUN_SERIAL), so that no other test's window covers the monitor.
#include <atomic>
#include <string>
#include <thread>

#include "grid_colours_win32.h"
#include "monitor_fixture.h"
#include "slot_grid_layout.h"
#include "slot_grid_win32.h"
#include "wide_text.h"

namespace monitor_testing {
namespace {

using lumivar::monitor::ReadoutId;
namespace colours = lumivar::monitor::colours;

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

// The grid as it is on screen, and where its cells are in the picture.
struct GridPicture {
  Picture picture;
  lumivar::monitor::SlotGridLayout cells;

  // The pixel `x`, `y` of slot `slot`'s box: the cell less the gap of 1 around it.
  COLORREF InBox(std::size_t slot, int x, int y) const {
    const lumivar::monitor::CellBox cell = lumivar::monitor::CellOf(cells, slot);
    return picture.At(cell.left + 1 + x, cell.top + 1 + y);
  }
  int BoxWidth() const { return cells.cellWidth - 2; }
  int BoxHeight() const { return cells.cellHeight - 2; }
};

GridPicture PictureOfTheGrid(const MonitorProcess& monitor) {
  return {monitor.Snapshot(lumivar::monitor::kSlotGrid), monitor.Cells()};
}

// The texts are white (the level) and grey-blue (the number); the bar of a full level, blue,
// is darker in green than either, and so is the edge of their letters but for the faintest.
bool TextAt(COLORREF pixel) {
  return GetGValue(pixel) > (GetGValue(colours::kLevelBar) + GetGValue(colours::kNumberText)) / 2;
}

struct SizeCase {
  const char* name;
  bool smallest; // else as it opens
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class MonitorPictureAtASize : public MonitorTest, public ::testing::WithParamInterface<SizeCase> {};

// Every level at 255 and every channel number, from 1 to 512: no letter reaches into the
// room at either side of its cell's box, and every cell shows its level. Channel 1, which
// the frame of the followed channel marks, is left out.
TEST_P(MonitorPictureAtASize, EveryCellShowsItsNumberAndLevelWithRoomAtBothSides) {
  if (GetParam().smallest) {
    SetWindowPos(monitor.Window(), nullptr, 0, 0, 100, 100,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Slots full;
  full.fill(255);
  SendFrames(0, full);
  ASSERT_TRUE(monitor.WaitForText(Readout::Channel, "Channel 1: 255 (100%)"));
  std::this_thread::sleep_for(lumivar::monitor::kHighlightTime); // the glow of the change fades
  const GridPicture grid = PictureOfTheGrid(monitor);
  ASSERT_TRUE(grid.cells.Readable());
  const int room = lumivar::monitor::kCellTextRoom;
  for (std::size_t slot = 1; slot < lumivar::monitor::kSlotCount; ++slot) {
    bool levelShown = false;
    for (int y = 0; y < grid.BoxHeight(); ++y) {
      for (int x = 0; x < grid.BoxWidth(); ++x) {
        const bool inRoom = x < room || x >= grid.BoxWidth() - room;
        const bool text = TextAt(grid.InBox(slot, x, y));
        ASSERT_FALSE(inRoom && text) << "channel " << slot + 1 << " at " << x << ", " << y;
        levelShown = levelShown || grid.InBox(slot, x, y) == colours::kLevelText;
      }
    }
    ASSERT_TRUE(levelShown) << "channel " << slot + 1 << " shows no level";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MonitorPictureAtASize,
                         ::testing::Values(SizeCase{"AsItOpens", false},
                                           SizeCase{"Smallest", true}),
                         [](const auto& row) { return std::string(row.param.name); });

int Count(const Picture& picture, COLORREF colour) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      count += picture.At(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

// A swatch of each of the grid's colours beside its meaning, which the legend's text tells.
TEST_F(MonitorPicture, TheLegendShowsEachColourOfTheGrid) {
  HWND legend = GetDlgItem(monitor.Window(), lumivar::monitor::kSlotLegend);
  wchar_t text[256] = {};
  SendMessageW(legend, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(virtual_interface::Utf8(text),
            "Level; Level the line ended on; Changed in the last 1.5 s; Not in the frame; "
            "Followed channel");
  const Picture picture = monitor.Snapshot(lumivar::monitor::kSlotLegend);
  for (const COLORREF colour : {colours::kLevelBar, colours::kHeldLevelBar, colours::kChangedGlow,
                                colours::kAbsentCell, colours::kSelectedFrame}) {
    EXPECT_GE(Count(picture, colour), 30) << "no swatch of colour " << std::hex << colour;
  }
}

// The bars of a line whose program closed the interface turn grey, as the legend says.
TEST_F(MonitorPicture, TheBarsOfALineThatEndedTurnGrey) {
  Slots full;
  full.fill(255);
  SendFrames(0, full);
  ASSERT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));
  std::this_thread::sleep_for(lumivar::monitor::kHighlightTime);
  // The bottom left of channel 2's box, below its level and clear of its letters.
  const auto bar = [&] {
    const GridPicture grid = PictureOfTheGrid(monitor);
    return grid.InBox(1, 0, grid.BoxHeight() - 1);
  };
  EXPECT_EQ(bar(), colours::kLevelBar);
  ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  handle = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    return monitor.Text(Readout::Watch).find("closed the interface") != std::string::npos;
  }));
  EXPECT_EQ(bar(), colours::kHeldLevelBar);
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
      picture.At(grid.left - window.left + monitor.Cells().cellWidth, grid.top - window.top + 5),
      colours::kGridBackground);

  const std::string folder = ProgramFolder() + "\\..\\..\\screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_TRUE(SavePicture(picture, folder + "\\monitor.png"));
}

} // namespace
} // namespace monitor_testing
