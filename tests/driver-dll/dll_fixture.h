// The real Lumivar.dll under Wine, on the virtual interface, with its boxes read and answered
// by the box robot. Every test runs in a process of its own (one CTest case each), so each
// starts with the library freshly loaded and the device unopened.
#ifndef LUMIVAR_TESTS_DLL_FIXTURE_H
#define LUMIVAR_TESTS_DLL_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "box_robot.h"
#include "expected_boxes.h"
#include "items_from.h"
#include "lumivar_dll.h"
#include "virtual_interface_client.h"

using lumivar::boxrobot::Answer;
using lumivar::boxrobot::BoxRobot;
using lumivar::boxrobot::Outcome;

// Pulls the device out between two frames of a sending library, so that both writes of the
// next frame fail and show their boxes (pulled out between the start code's write and the
// slots' write, only the second would fail). The virtual interface pulls it out as the next
// break begins, wherever this thread was held up meanwhile; this waits for a whole frame
// first, so that the sender is known to send, and returns once the device is out.
inline void UnplugBetweenFrames(virtual_interface::Client& device) {
  EXPECT_TRUE(WaitFor([&] {
    const std::uint64_t frames = device.ReadCounters().framesTotal;
    const std::optional<virtual_interface::Frame> newest =
        frames > 0 ? device.ReadFrame(frames - 1) : std::nullopt;
    return newest && newest->slotCount == 512;
  })) << "the sender sends no whole frame";
  device.UnplugAtTheNextBreak();
  EXPECT_TRUE(WaitFor([&] { return device.ReadCounters().devicePresent == 0; }))
      << "the sender begins no next frame";
}

// GoogleTest deletes its fixtures through ::testing::Test, whose destructor is public.
class DllTest : public ::testing::Test { // NOLINT(cppcoreguidelines-virtual-class-destructor)
protected:
  DllTest() {
    robot.emplace(std::vector<Answer>{}, Answer::Ok);
    EXPECT_TRUE(device.Reset());
  }
  ~DllTest() override { dll.Unload(); }

  // Answers for the boxes from now on, numbered again from 0; boxes beyond get OK (a Yes/No
  // box, which has none, is left to the robot's time bound).
  void Script(std::vector<Answer> answers) { robot.emplace(std::move(answers), Answer::Ok); }

  // The boxes so far as "title / text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : robot->Boxes()) {
      texts.push_back(box.title + " / " + box.text);
    }
    return texts;
  }
  std::vector<std::string> BoxesFrom(std::size_t from) const {
    return ItemsFrom(Boxes(), from);
  }

  bool WaitForFrames(std::uint64_t count) const {
    return device.WaitForFrames(count, std::chrono::seconds(10));
  }
  // Until the first frame's slots have all gone out and no driver call is under way: the
  // sender is then in the pause after its first frame, if it has one.
  bool WaitForTheFirstFrameAndNoCall() const {
    return WaitFor([&] {
      const std::optional<virtual_interface::Frame> first = device.ReadFrame(0);
      return first && first->slotCount == 512 && !device.CallInProgress();
    });
  }
  // Opens with the two boxes on the way answered and waits for the first frames.
  void OpenInterface() {
    ASSERT_EQ(dll.Lumivar(), 1) << lumivar::boxrobot::Describe(robot->Boxes());
    ASSERT_TRUE(WaitForFrames(2));
  }
  // The newest frame whose slots have all gone out.
  virtual_interface::Frame LastCompleteFrame() const {
    const std::optional<virtual_interface::Frame> frame = device.NewestCompleteFrame();
    EXPECT_TRUE(frame) << "no complete frame";
    return frame.value_or(virtual_interface::Frame{});
  }
  std::uint64_t OpenHandle() const { return device.ReadCounters().openHandle; }
  // Every call before calls[close] had handed control back to its caller before that close
  // was entered: the close waited for it. With `close` past the end (no close was made),
  // every call has returned.
  static void ExpectReturnedBeforeTheClose(const std::vector<virtual_interface::Call>& calls,
                                           std::size_t close) {
    for (std::size_t i = 0; i < std::min(close, calls.size()); ++i) {
      EXPECT_NE(calls[i].returnNs, 0u) << "call " << calls[i].number << " never returned";
      if (close < calls.size()) {
        EXPECT_LE(calls[i].returnNs, calls[close].entryNs)
            << "call " << calls[i].number << " returned after the close began";
      }
    }
  }
  // The line as the library's set-up leaves it, whatever the device had before: 250000 baud,
  // 8 data bits, 2 stop bits, no parity, no flow control, RTS cleared for sending and each
  // buffer purged once since the device powered up.
  void ExpectTheLineSetUpForDmx() const {
    const virtual_interface::LineSettings line = device.ReadLineSettings();
    EXPECT_EQ(line.baudRate, 250000u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.stopBits, 2);
    EXPECT_EQ(line.parity, VI_PARITY_NONE);
    EXPECT_EQ(line.bitsPerCharacter, 11u);
    EXPECT_EQ(line.flowControl, 0);
    EXPECT_EQ(line.rtsCleared, 1);
    EXPECT_EQ(line.transmitPurges, 1u);
    EXPECT_EQ(line.receivePurges, 1u);
  }
  void ExpectNoViolations() const {
    const virtual_interface::Counters counters = device.ReadCounters();
    EXPECT_EQ(counters.callsOnHandleNotOpen, 0u);
    EXPECT_EQ(counters.overlappingCalls, 0u);
  }

  // Declared first, destroyed last: it answers the boxes of the unload too.
  std::optional<BoxRobot> robot;
  virtual_interface::Client device;
  LumivarDll dll;
};

#endif
