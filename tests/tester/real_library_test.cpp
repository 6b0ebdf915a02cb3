// One run of the real tester against the real Lumivar.dll and the virtual FTD2XX.DLL, all in
// the tester's process. The test reads that process's line through the block the virtual
// interface publishes for other processes, with the reader the monitor uses, and answers the
// library's boxes as a person would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "mapped_publication_win32.h"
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

// Time enough for the tester to close its window and end under Wine on a loaded machine; a box
// or a hung call at the end takes longer.
constexpr double kEndSeconds = 1.0;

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

// Closed while it sends, the tester ends at once: the library leaves the sender, which the
// process's end has already ended, and the device to the system, so no box comes up after the
// window has gone and no driver call overlaps the ended sender's or reaches the detached driver.
TEST_F(TesterRealLibraryTest, ClosedWhileSendingItEndsAtOnceWithNoBox) {
  tester.Click(tab::kLumivar);
  AnswerBox(expected::kBanner);
  AnswerBox(expected::kReady);
  // Held, so that the line's last state can be read once the process has gone.
  const std::unique_ptr<virtual_interface::MappedPublication> line =
      virtual_interface::MappedPublication::Open(tester.Id());
  ASSERT_TRUE(line) << "the tester's process publishes no line";
  ASSERT_TRUE(WaitFor([&] {
    const std::optional<virtual_interface::Publication> copy = line->Copy();
    return copy && copy->counters.framesTotal >= 2;
  })) << "no frames go out";

  const auto closed = std::chrono::steady_clock::now();
  PostMessageA(tester.Window(), WM_CLOSE, 0, 0);
  std::vector<std::string> boxesAfterTheClose;
  const bool ended = WaitFor([&] {
    for (const ProcessBox& box : tester.Boxes()) {
      boxesAfterTheClose.push_back(box.title + " / " + box.text);
      tester.AnswerOk(box);
    }
    return !tester.Running();
  });
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - closed;
  ASSERT_TRUE(ended) << "the tester did not end";
  EXPECT_THAT(boxesAfterTheClose, ::testing::IsEmpty());
  EXPECT_LE(took.count(), kEndSeconds) << "seconds from the close to the process's end";

  const std::optional<virtual_interface::Publication> last = line->Copy();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->counters.overlappingCalls, 0u);
  EXPECT_EQ(last->counters.callsAfterDetach, 0u) << "driver calls after the driver's detach";
}

} // namespace
