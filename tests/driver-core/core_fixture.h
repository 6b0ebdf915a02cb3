// A library record on the fake platform, loaded as the system loads the DLL and unloaded at
// the end of every test, which stops whatever sender the test left running.
#ifndef LUMIVAR_TESTS_CORE_FIXTURE_H
#define LUMIVAR_TESTS_CORE_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_boxes.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "items_from.h"
#include "library.h"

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
