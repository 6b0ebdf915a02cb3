// Which process the monitor watches: the one asked for, once it loads the virtual interface
// and until it ends, or else the newest program that loaded it and still runs.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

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

// A child of this program that loads the virtual interface and sends frames until it may
// end (the disabled test below); it is let end, and waited for, at the latest when the
// object goes.
class SendingChild {
public:
  SendingChild() : mayEnd_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    SetHandleInformation(mayEnd_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetEnvironmentVariableA(kChildMayEnd,
                            std::to_string(reinterpret_cast<std::uintptr_t>(mayEnd_)).c_str());
    std::string command = "\"" + ProgramFolder() + "\\" + ThisProgramName() +
                          "\" --gtest_also_run_disabled_tests "
                          "--gtest_filter=MonitorWatching.DISABLED_ChildSendsUntilItMayEnd";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &startup, &child_) != FALSE;
    EXPECT_TRUE(started_) << "the child does not start";
  }
  ~SendingChild() {
    if (started_) {
      End();
      TerminateProcess(child_.hProcess, 1);
      CloseHandle(child_.hThread);
      CloseHandle(child_.hProcess);
    }
    CloseHandle(mayEnd_);
  }
  SendingChild(const SendingChild&) = delete;
  SendingChild& operator=(const SendingChild&) = delete;

  DWORD ProcessId() const { return child_.dwProcessId; }
  // Lets the child end and waits for it: true once it has ended of itself with success.
  bool End() {
    SetEvent(mayEnd_);
    if (!started_ || WaitForSingleObject(child_.hProcess, 30000) != WAIT_OBJECT_0) {
      return false;
    }
    DWORD exitCode = 1;
    return GetExitCodeProcess(child_.hProcess, &exitCode) != FALSE && exitCode == 0;
  }

private:
  HANDLE mayEnd_;
  PROCESS_INFORMATION child_{};
  bool started_ = false;
};

// The child closes the interface and ends: its last frame and counts stay, marked as its end.
TEST(MonitorWatching, KeepsTheLastFrameOfAProcessThatEnded) {
  SendingChild child;
  MonitorProcess monitor("--pid " + std::to_string(child.ProcessId()));
  EXPECT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(child.ProcessId())));
  EXPECT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));
  EXPECT_TRUE(child.End()) << "the child failed";
  const std::string ended = ThisProgramName() + " ended: last frame at ";
  EXPECT_TRUE(WaitFor([&] { return monitor.Text(Readout::Watch).rfind(ended, 0) == 0; }))
      << monitor.Text(Readout::Watch);
  EXPECT_EQ(monitor.Text(Readout::SlotsPerFrame), "512");
  EXPECT_EQ(monitor.Text(Readout::FramesPerSecond), "0.0");
  ASSERT_TRUE(monitor.FollowChannel(511));
  EXPECT_EQ(monitor.Text(Readout::Channel),
            lumivar::monitor::ChannelText(511, SlotPattern(9)[511]));
}

// Run only as a SendingChild.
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

// The load number in the block of process `processId` while that process runs: none once it
// has ended, or if it publishes no block. A process id of an ended program may already
// belong to another.
std::optional<std::uint32_t> LoadOfRunningPublisher(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) {
    return std::nullopt;
  }
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  const std::string name = VI_PUBLICATION_PREFIX + std::to_string(processId);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (mapping == nullptr) {
    return std::nullopt;
  }
  const auto* block = static_cast<const volatile VirtualInterfacePublication*>(
      MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(VirtualInterfacePublication)));
  std::optional<std::uint32_t> load;
  if (block != nullptr) {
    if (running) {
      load = block->load;
    }
    UnmapViewOfFile(const_cast<VirtualInterfacePublication*>(block));
  }
  CloseHandle(mapping);
  return load;
}

// Waits until process `processId` has loaded the virtual interface; its load number, or
// none if it has not within the time.
std::optional<std::uint32_t> LoadOnceLoaded(DWORD processId) {
  std::optional<std::uint32_t> load;
  const bool loaded = WaitFor([&] {
    load = LoadOfRunningPublisher(processId);
    return load && *load != 0;
  });
  return loaded ? load : std::nullopt;
}

// What the monitor must say while a publisher of load `since` runs: that it watches a program
// that still runs and publishes, and loaded the virtual interface then or later. It may be a
// newer one than that publisher, for other tests load the virtual interface at any moment,
// but never one that has ended, nor an older one, nor nobody.
bool WatchesARunningPublisherSince(const std::string& watching, std::uint32_t since) {
  unsigned long processId = 0;
  const std::size_t at = watching.rfind("(process ");
  if (watching.rfind("Watching ", 0) != 0 || at == std::string::npos ||
      std::sscanf(watching.c_str() + at, "(process %lu)", &processId) != 1) {
    return false;
  }
  const std::optional<std::uint32_t> load = LoadOfRunningPublisher(processId);
  return load && *load >= since;
}

// This program, then two children that load the virtual interface after it one after the
// other: the monitor follows the newest, and as each ends, the next newest that still runs.
TEST(MonitorWatching, FollowsTheNewestProgramThatStillRunsWithoutAProcessAskedFor) {
  virtual_interface::Client device;
  ASSERT_TRUE(device.Reset());
  const std::optional<std::uint32_t> ownLoad = LoadOnceLoaded(GetCurrentProcessId());
  ASSERT_TRUE(ownLoad);
  SendingChild older;
  const std::optional<std::uint32_t> olderLoad = LoadOnceLoaded(older.ProcessId());
  ASSERT_TRUE(olderLoad);
  SendingChild newer;
  const std::optional<std::uint32_t> newerLoad = LoadOnceLoaded(newer.ProcessId());
  ASSERT_TRUE(newerLoad);

  MonitorProcess monitor("");
  std::string watching;
  const auto follows = [&](std::uint32_t since) {
    return WaitFor([&] {
      watching = monitor.Text(Readout::Watch);
      return WatchesARunningPublisherSince(watching, since);
    });
  };
  EXPECT_TRUE(follows(*newerLoad)) << watching << ", the newer child is process "
                                   << newer.ProcessId();
  ASSERT_TRUE(newer.End()) << "the newer child failed";
  EXPECT_TRUE(follows(*olderLoad)) << watching << " once the newer child ended, the older is "
                                   << "process " << older.ProcessId();
  ASSERT_TRUE(older.End()) << "the older child failed";
  EXPECT_TRUE(follows(*ownLoad)) << watching << " once both children ended, this is process "
                                 << GetCurrentProcessId();
}

} // namespace
} // namespace monitor_testing
