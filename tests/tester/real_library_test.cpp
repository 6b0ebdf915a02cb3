// One run of the real tester against the real Lumivar.dll and the virtual FTD2XX.DLL, all in
// the tester's process. The test reads that process's line through the block the virtual
// interface publishes for other processes, with the reader the monitor uses, and answers the
// library's boxes as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "expected_boxes.h"
#include "publication_reader_win32.h"
#include "test_folders.h"
#include "tester_process.h"

namespace {

// The slots of a frame that are not zero, slot index (from 0) to level.
using Levels = std::map<int, int>;

class PublishedLine {
public:
  explicit PublishedLine(DWORD process) : reader_(process) {
    EXPECT_TRUE(reader_.Read().copy) << "the tester's process publishes no line";
  }

  // The newest complete frame of a whole copy; an empty frame while none can be read.
  VirtualInterfaceFrame NewestFrame() {
    const std::optional<virtual_interface::Publication> copy = reader_.Read().copy;
    return copy ? copy->newestFrame : VirtualInterfaceFrame{};
  }

  // Waits for a complete frame of 512 slots with `startCode` and `levels`.
  bool WaitForFrame(int startCode, const Levels& levels) {
    return WaitFor([&] {
      const VirtualInterfaceFrame frame = NewestFrame();
      return (frame.flags & VI_FRAME_COMPLETE) != 0 && frame.slotCount == 512 &&
             frame.startCode == startCode && LevelsOf(frame) == levels;
    });
  }

  static Levels LevelsOf(const VirtualInterfaceFrame& frame) {
    Levels levels;
    for (int slot = 0; slot < VI_SLOTS_KEPT; ++slot) {
      if (frame.slots[slot] != 0) {
        levels[slot] = frame.slots[slot];
      }
    }
    return levels;
  }

private:
  virtual_interface::PublicationReader reader_;
};

class TesterRealLibraryTest : public ::testing::Test {
protected:
  // Answers the next box of the tester's process, which must read `expected`.
  void AnswerBox(const std::string& expected) {
    const std::optional<ProcessBox> box = tester.WaitForBox();
    ASSERT_TRUE(box.has_value()) << "no box; expected " << expected;
    EXPECT_EQ(box->title + " / " + box->text, expected);
    ASSERT_TRUE(tester.AnswerOk(*box));
  }
  std::string Describe(const VirtualInterfaceFrame& frame) const {
    std::string text = "start code " + std::to_string(frame.startCode) + ", " +
                       std::to_string(frame.slotCount) + " slots:";
    for (const auto& [slot, level] : PublishedLine::LevelsOf(frame)) {
      text += " " + std::to_string(slot) + "=" + std::to_string(level);
    }
    return text;
  }

  TesterProcess tester{TestFolder("real")};
};

TEST_F(TesterRealLibraryTest, SliderLevelsAndTheStartCodeReachTheLine) {
  tester.Drag(0, 0);
  tester.Drag(3, 55);
  tester.Drag(12, 0);

  tester.Click(tab::kLumivar);
  AnswerBox(expected::kBanner);
  AnswerBox(expected::kReady);
  PublishedLine line(tester.Id());
  ASSERT_TRUE(line.WaitForFrame(0, {}))
      << "the library's own zeros first; " << Describe(line.NewestFrame());

  tester.Click(tab::kUpdateOnce);
  const Levels dragged = {{0, 255}, {3, 200}, {12, 255}};
  ASSERT_TRUE(line.WaitForFrame(0, dragged)) << Describe(line.NewestFrame());

  tester.SetText(tab::kStartCode, "300");
  tester.Click(tab::kSetStartCode);
  AnswerBox(expected::kStartCodeChangedTo44);
  ASSERT_TRUE(line.WaitForFrame(44, dragged)) << Describe(line.NewestFrame());

  tester.Click(tab::kEnableAutoSend);
  tester.Move(5, SB_TOP, 0);
  Levels withSlider5 = dragged;
  withSlider5[5] = 255;
  EXPECT_TRUE(line.WaitForFrame(44, withSlider5))
      << "auto-send carries the arrow's move; " << Describe(line.NewestFrame());

  tester.Click(tab::kCloseDmx);
  AnswerBox(expected::kClosed);
}

} // namespace
