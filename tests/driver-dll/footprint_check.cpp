/*
 * Turns footprint readings into test results and gives the readings common conditions. Both public
 * expectations go through one helper that waits for the footprint to settle, prints the figures
 * and then asserts. The stop-test pair unloads the library and renews the robot before each
 * reading, in the same order at both ends, so that neither the library nor old box records enter
 * the comparison. ImportsHeld keeps a module's imports loaded across those unloads.
 */
#include "footprint_check.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "module_tables.h"

using lumivar::footprint::Describe;
using lumivar::footprint::Footprint;
using lumivar::footprint::Slack;

namespace {

// `reading` says which two readings are compared, in the printed line and the failure.
void ExpectWithinSlack(const Footprint& before, const Slack& slack, const char* reading) {
  Footprint after;
  const bool within = lumivar::footprint::WaitUntilWithinSlack(before, slack, after);
  // This is null outside a running test, so the check may only be called from one.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::cout << test->test_suite_name() << "." << test->name() << ", " << reading << ": "
            << Describe(before, after) << std::endl;
  EXPECT_TRUE(within) << reading << ": past the slack: "
                      << lumivar::footprint::PastSlack(before, after, slack) << "\n"
                      << Describe(before, after);
}

// A robot that has answered one box, in place of the one before.
void RenewTheRobot(std::optional<lumivar::boxrobot::BoxRobot>& robot) {
  // emplace destroys the old robot before it builds the new one, so the two never answer boxes
  // side by side.
  robot.emplace(std::vector<lumivar::boxrobot::Answer>{}, lumivar::boxrobot::Answer::Ok);
  ShowABoxForTheRobot();
}

} // namespace

void ExpectFootprintBackTo(const Footprint& before, const Slack& slack) {
  ExpectWithinSlack(before, slack, "back to the start");
}

void ExpectNoGrowthSinceTheFirstCycle(const Footprint& first, const Slack& slack) {
  ExpectWithinSlack(first, slack, "first cycle to last");
}

void ShowABoxForTheRobot() {
  lumivar::boxrobot::OpenThisThreadsMessageQueue();
  MessageBoxA(nullptr, "A box for the robot", "Footprint", MB_OK);
}

Footprint ReadWithTheLibraryUnloaded(LumivarDll& lumivar,
                                     std::optional<lumivar::boxrobot::BoxRobot>& robot) {
  lumivar.Unload();
  RenewTheRobot(robot);
  Footprint before = Footprint::Quietest();
  lumivar.Load();
  return before;
}

void ExpectBackWithTheLibraryUnloaded(LumivarDll& lumivar,
                                      std::optional<lumivar::boxrobot::BoxRobot>& robot,
                                      const Footprint& before) {
  lumivar.Unload();
  RenewTheRobot(robot);
  ExpectFootprintBackTo(before, kStopSlack);
}

void OpenCloseAndReload(LumivarDll& lumivar, const lumivar::boxrobot::BoxRobot& robot) {
  // A failed ASSERT returns from this function only: the reload is skipped and the caller carries
  // on.
  ASSERT_EQ(lumivar.Lumivar(), 1);
  ASSERT_EQ(lumivar.CloseDmx(), 1);
  ASSERT_TRUE(robot.WaitUntilNoneOpen());
  lumivar.Load();
}

ImportsHeld::ImportsHeld(HMODULE module) {
  for (const std::string& name : ImportedNames(module)) {
    // Each load adds a reference, so the module's own unload cannot bring the count of a DLL to
    // zero.
    held_.push_back(LoadLibraryA(name.c_str()));
  }
}

ImportsHeld::~ImportsHeld() {
  for (HMODULE module : held_) {
    FreeLibrary(module);
  }
}
