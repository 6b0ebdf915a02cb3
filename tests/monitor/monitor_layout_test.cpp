// Where the monitor's window puts its parts, at every size it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor_layout.h"

namespace lumivar::monitor {
namespace {

// The comparisons are strict, so two boxes that only share an edge, the Right() of one equal to
// the left of the other, do not overlap: parts may touch.
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

std::string Named(const char* what, std::size_t index) {
  return std::string(what) + " " + std::to_string(index);
}

struct Part {
  std::string name;
  Box box;
};

// Puts the boxes into one flat list, so that the test can compare each with the others whatever
// its kind. A tile's label and value go in as separate parts, so they must not overlap each other
// either. The names, such as "label 3", serve only the failure messages.
std::vector<Part> PartsOf(const MonitorLayout& layout) {
  std::vector<Part> parts{
      {"status", layout.status}, {"grid", layout.grid}, {"legend", layout.legend}};
  for (std::size_t i = 0; i < kTileCount; ++i) {
    parts.push_back({Named("label", i), layout.labels[i]});
    parts.push_back({Named("value", i), layout.values[i]});
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    parts.push_back({Named("button", i), layout.buttons[i]});
  }
  return parts;
}

// The widest text each tile shows, label and value, in pixels of Wine's default fonts (the
// message font, and the value's 140 % bold): "Frames per second", "Channel 512: not in the
// frame" and the like.
struct TileText {
  Readout readout;
  int label;
  int value;
};
// Each row gives the least widths its tile must offer: the tile of Readout::Interface needs a
// label box of at least 50 pixels and a value box of at least 243. A longer text in the monitor
// needs its row here raised too.
constexpr TileText kWidestTexts[] = {{Readout::StartCode, 58, 89},
                                     {Readout::FramesPerSecond, 109, 56},
                                     {Readout::FramePeriod, 76, 96},
                                     {Readout::BreakLength, 33, 82},
                                     {Readout::MarkAfterBreak, 94, 82},
                                     {Readout::SlotsPerFrame, 88, 30},
                                     {Readout::FramesTotal, 42, 100},
                                     {Readout::Line, 23, 146},
                                     {Readout::Device, 38, 93},
                                     {Readout::Interface, 50, 243},
                                     {Readout::CallsOnClosedHandle, 138, 100},
                                     {Readout::OverlappingCalls, 98, 100},
                                     {Readout::Channel, 179, 252}};

// From the smallest size up, in steps that meet both arrangements of the tiles and many
// shapes of the grid.
TEST(MonitorLayout, AtEverySizeEveryPartLiesInTheWindowApartFromTheOthers) {
  for (int width = kSmallestClientWidth; width <= 2000; width += 23) {
    for (int height = kSmallestClientHeight; height <= 1400; height += 29) {
      // Adds the window size to the message of a failure below, which would otherwise not tell at
      // which step of the two loops it happened.
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      const MonitorLayout layout = LayOutMonitor(width, height);
      const std::vector<Part> parts = PartsOf(layout);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const Box& box = parts[i].box;
        // An ASSERT ends the whole test at the first failure, so one bad size does not repeat its
        // message for thousands of others.
        ASSERT_TRUE(box.left >= 0 && box.top >= 0 && box.Right() <= width && box.Bottom() <= height)
            << parts[i].name << " leaves the window";
        // Starting after `i` meets each pair once and never compares a part with itself, which
        // would count as an overlap.
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
          ASSERT_FALSE(Overlap(box, parts[j].box)) << parts[i].name << " and " << parts[j].name;
        }
      }
      ASSERT_TRUE(layout.cells.Readable())
          << layout.cells.cellWidth << " x " << layout.cells.cellHeight;
      // The grid's box must fit its cells exactly, with no strip left over at the right or the
      // bottom.
      ASSERT_EQ(layout.grid.width, layout.cells.Width());
      ASSERT_EQ(layout.grid.height, layout.cells.Height());
      for (const TileText& text : kWidestTexts) {
        ASSERT_GE(layout.labels[TileOf(text.readout)].width, text.label)
            << "label of readout " << static_cast<int>(text.readout);
        ASSERT_GE(layout.values[TileOf(text.readout)].width, text.value)
            << "value of readout " << static_cast<int>(text.readout);
      }
    }
  }
}

TEST(MonitorLayout, TheNaturalSizeHoldsTheNaturalGrid) {
  const MonitorLayout layout = LayOutMonitor(kNaturalClientWidth, kNaturalClientHeight);
  // A default-constructed SlotGridLayout stands for the natural grid, so its defaults and the
  // natural client size have to change together.
  EXPECT_TRUE(layout.cells == SlotGridLayout{});
  EXPECT_EQ(layout.grid.width, kNaturalGridWidth);
  EXPECT_EQ(layout.grid.height, kNaturalGridHeight);
  EXPECT_EQ(layout.legend.Bottom() + 8, kNaturalClientHeight) << "a margin under the legend";
}

} // namespace
} // namespace lumivar::monitor
