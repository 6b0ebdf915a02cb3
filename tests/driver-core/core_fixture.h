// A library record on the fake platform, loaded as the system loads the DLL and unloaded at
// the end of every test, which stops whatever sender the test left running.
#ifndef LUMIVAR_TESTS_CORE_FIXTURE_H
#define LUMIVAR_TESTS_CORE_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "items_from.h"
#include "library.h"

// The line's set-up as the driver sees it, in order, with the arguments after the handle: the
// open of device 0, then every step on the handle it gave out. An open and a reconnect make
// the same.
struct SetUpCall {
  const char* name;
  std::vector<std::uint32_t> args;
};
inline const std::vector<SetUpCall> kSetUpCalls = {
    {"FT_Open", {0}},
    {"FT_ResetDevice", {}},
    {"FT_SetBaudRate", {250000}},
    {"FT_SetDataCharacteristics", {8, 2, 0}},
    {"FT_SetFlowControl", {0, 0, 0}},
    {"FT_ClrRts", {}},
    {"FT_Purge", {2}},
    {"FT_Purge", {1}},
};

// The calls from calls[open] on are the whole set-up, each step on the handle the open gave
// out and each answered with success.
inline void ExpectTheSetUpFrom(const std::vector<fakes::DriverCall>& calls, std::size_t open) {
  ASSERT_GE(calls.size(), open + kSetUpCalls.size()) << "the set-up is cut short";
  for (std::size_t i = 0; i < kSetUpCalls.size(); ++i) {
    const fakes::DriverCall& call = calls[open + i];
    EXPECT_EQ(call.name, kSetUpCalls[i].name) << "step " << i;
    EXPECT_EQ(call.args, kSetUpCalls[i].args) << "step " << i;
    EXPECT_EQ(call.handle, calls[open].handle) << "step " << i;
    EXPECT_EQ(call.status, d2xx::kOk) << "step " << i;
  }
}

// GoogleTest deletes its fixtures through ::testing::Test, whose destructor is public.
class CoreTest : public ::testing::Test { // NOLINT(cppcoreguidelines-virtual-class-destructor)
protected:
  CoreTest() { library.OnProcessAttach(); }
  ~CoreTest() override {
    platform.Script({});
    library.OnProcessDetach();
  }

  fakes::FakeDriver& driver() { return fakes::FakeDriver::Instance(); }

  // Opens the interface with both boxes on its path answered; the sender is running after.
  void OpenInterface() {
    ASSERT_EQ(library.Lumivar(), 1);
    ASSERT_TRUE(WaitForFrames(1));
  }
  bool WaitForFrames(std::size_t count) {
    return fakes::FakePlatform::WaitFor([&] { return driver().FrameCount() >= count; });
  }
  // The boxes shown from box `from` on, as "title / text".
  std::vector<std::string> BoxesFrom(std::size_t from) const {
    return ItemsFrom(platform.BoxTexts(), from);
  }

  fakes::FakePlatform platform;
  lumivar::Library library{platform};
};

#endif
