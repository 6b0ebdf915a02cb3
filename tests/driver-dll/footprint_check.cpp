#include "footprint_check.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

using lumivar::footprint::Describe;
using lumivar::footprint::Footprint;

void ExpectFootprintBackTo(const Footprint& before, lumivar::footprint::Slack slack) {
  Footprint after;
  const bool back = lumivar::footprint::WaitUntilWithinSlack(before, slack, after);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::cout << test->test_suite_name() << "." << test->name() << ": " << Describe(before, after)
            << std::endl;
  EXPECT_TRUE(back) << "not back within " << slack.handles << " handles and "
                    << slack.bytes / 1024 << " KB: " << Describe(before, after);
}

void OpenCloseAndReload(LumivarDll& lumivar, const lumivar::boxrobot::BoxRobot& robot) {
  ASSERT_EQ(lumivar.Lumivar(), 1);
  ASSERT_EQ(lumivar.CloseDmx(), 1);
  ASSERT_TRUE(robot.WaitUntilNoneOpen());
  lumivar.Load();
}

ImportsHeld::ImportsHeld(HMODULE module) {
  for (const std::string& name : ImportedNames(module)) {
    held_.push_back(LoadLibraryA(name.c_str()));
  }
}

ImportsHeld::~ImportsHeld() {
  for (HMODULE module : held_) {
    FreeLibrary(module);
  }
}
