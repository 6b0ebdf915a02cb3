// Which process the monitor watches: the one asked for, once it loads the virtual interface
// and until it ends, or else the newest program that loaded it.
#include "monitor_fixture.h"

namespace monitor_testing {
namespace {

constexpr const char* kChildMayEnd = "LUMIVAR_MONITOR_TEST_CHILD_MAY_END";

TEST(MonitorWatching, WaitsUntilTheProcessLoadsTheVirtualInterface) {
  MonitorProcess monitor("--pid " + ThisProcess());
  ASSERT_TRUE(monitor.WaitForText(Readout::Watch, "Waiting for process " + ThisProcess() +
                                                      " to use the virtual interface\u2026"));
  EXPECT_EQ(monitor.Text(Readout::Device), lumivar::monitor::kNothing);
  EXPECT_FALSE(monitor.Enabled(lumivar::monitor::kUnplugButton));

  virtual_interface::Client device;
  ASSERT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(GetCurrentProcessId())));
  ASSERT_TRUE(device.Reset());
  d2xx::Handle handle = OpenForDmx(device.Driver());
  EXPECT_TRUE(monitor.WaitForText(Readout::Device, "Plugged in"));
  EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open"));
  EXPECT_TRUE(WaitFor([&] { return monitor.Enabled(lumivar::monitor::kUnplugButton); }));
  EXPECT_EQ(device.Driver().FT_Close(handle), d2xx::kOk);
}

// The virtual interface's blocks last as long as a process holds them: the monitor keeps the
// block of a program that unloads the virtual interface, and sees the program's next load
// publish in it.
TEST(MonitorWatching, GoesOnWatchingAProgramThatUnloadsAndLoadsTheVirtualInterfaceAgain) {
  MonitorProcess monitor("--pid " + ThisProcess());
  {
    virtual_interface::Client device;
    ASSERT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(GetCurrentProcessId())));
    ASSERT_TRUE(device.Reset());
    const d2xx::Handle handle = OpenForDmx(device.Driver());
    ASSERT_TRUE(monitor.WaitForText(Readout::Interface, "Open"));
    ASSERT_EQ(device.Driver().FT_Close(handle), d2xx::kOk);
    ASSERT_TRUE(monitor.WaitForText(Readout::Interface, "Not open"));
  }
  ASSERT_EQ(GetModuleHandleA("FTD2XX.DLL"), nullptr) << "the virtual interface is unloaded";
  virtual_interface::Client device;
  const d2xx::Handle handle = OpenForDmx(device.Driver());
  EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open")) << "the new load is not seen";
  EXPECT_EQ(monitor.Text(Readout::Watch), WatchingText(GetCurrentProcessId()));
  EXPECT_EQ(device.Driver().FT_Close(handle), d2xx::kOk);
}

// The child below sends frames until this test lets it end.
TEST(MonitorWatching, TellsWhenTheWatchedProcessHasEnded) {
  HANDLE mayEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetHandleInformation(mayEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetEnvironmentVariableA(kChildMayEnd,
                          std::to_string(reinterpret_cast<std::uintptr_t>(mayEnd)).c_str());
  std::string command = "\"" + ProgramFolder() + "\\" + ThisProgramName() +
                        "\" --gtest_also_run_disabled_tests "
                        "--gtest_filter=MonitorWatching.DISABLED_ChildSendsUntilItMayEnd";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &child));
  {
    MonitorProcess monitor("--pid " + std::to_string(child.dwProcessId));
    EXPECT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(child.dwProcessId)));
    EXPECT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));
    SetEvent(mayEnd);
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(monitor.WaitForText(Readout::Watch, "Process " + std::to_string(child.dwProcessId) +
                                                        " is not running"));
    EXPECT_EQ(monitor.Text(Readout::SlotsPerFrame), lumivar::monitor::kNothing);
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "the child failed";
  TerminateProcess(child.hProcess, 1);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(mayEnd);
}

// Run only as the child of the test above.
TEST(MonitorWatching, DISABLED_ChildSendsUntilItMayEnd) {
  char inherited[32] = {};
  ASSERT_NE(GetEnvironmentVariableA(kChildMayEnd, inherited, sizeof inherited), 0u);
  HANDLE mayEnd = reinterpret_cast<HANDLE>(std::stoull(inherited));
  virtual_interface::Client device;
  ASSERT_TRUE(device.Reset());
  const d2xx::Handle handle = OpenForDmx(device.Driver());
  while (WaitForSingleObject(mayEnd, 0) == WAIT_TIMEOUT) {
    SendFrame(device.Driver(), handle, 0, SlotPattern(9));
  }
  EXPECT_EQ(device.Driver().FT_Close(handle), d2xx::kOk);
}

// Whether process `processId` runs and publishes a block, the two things the monitor needs to
// watch it. A process id of an ended program may already belong to another.
bool Publishes(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) {
    return false;
  }
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  const std::string name = VI_PUBLICATION_PREFIX + std::to_string(processId);
  HANDLE block = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (block != nullptr) {
    CloseHandle(block);
  }
  return running && block != nullptr;
}

// What the monitor must say while the newest program that loaded the virtual interface is
// process `newest`: it watches that program, or, once that has ended, waits for the next one.
bool ShowsTheNewest(const std::string& watching, DWORD newest) {
  if (!Publishes(newest)) {
    return watching == "Waiting for a program that uses the virtual interface\u2026";
  }
  return watching.rfind("Watching ", 0) == 0 &&
         watching.find("(process " + std::to_string(newest) + ")") != std::string::npos;
}

// Other tests load the virtual interface at any moment, and their programs end as soon as
// their test has passed, so the newest publisher is read at each check. This program is the
// newest unless another one loaded the virtual interface after it.
TEST(MonitorWatching, FollowsTheNewestProgramWithoutAProcessAskedFor) {
  virtual_interface::Client device;
  ASSERT_TRUE(device.Reset());
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, VI_NEWEST_PUBLISHER);
  ASSERT_NE(mapping, nullptr);
  const auto* newest = static_cast<const volatile VirtualInterfaceNewestPublisher*>(
      MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(VirtualInterfaceNewestPublisher)));
  ASSERT_NE(newest, nullptr);

  MonitorProcess monitor("");
  const bool followed =
      WaitFor([&] { return ShowsTheNewest(monitor.Text(Readout::Watch), newest->processId); });
  EXPECT_TRUE(followed) << monitor.Text(Readout::Watch) << ", the newest is process "
                        << newest->processId
                        << (Publishes(newest->processId) ? ", which publishes" : ", now ended");
  UnmapViewOfFile(const_cast<VirtualInterfaceNewestPublisher*>(newest));
  CloseHandle(mapping);
}

} // namespace
} // namespace monitor_testing
