// The test process drives the virtual interface (FTD2XX.DLL beside this program, through
// the client), and the real monitor, started as a child process, watches it by its id.
#ifndef LUMIVAR_TESTS_MONITOR_MONITOR_FIXTURE_H
#define LUMIVAR_TESTS_MONITOR_MONITOR_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "dmx_sender.h"
#include "monitor_ids.h"
#include "monitor_process.h"
#include "virtual_interface_client.h"
#include "virtual_interface_publication.h"

namespace monitor_testing {

using lumivar::monitor::Readout;
using virtual_interface::testing::OpenForDmx;
using virtual_interface::testing::SendFrame;
using virtual_interface::testing::SlotPattern;
using virtual_interface::testing::Slots;

inline std::string ThisProcess() { return std::to_string(GetCurrentProcessId()); }

// The file name of this test program, which the monitor names when it watches it.
inline std::string ThisProgramName() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path, length);
  return full.substr(full.find_last_of('\\') + 1);
}

// What the monitor says while it watches this program, or its child, in process `processId`.
inline std::string WatchingText(DWORD processId) {
  return "Watching " + ThisProgramName() + " (process " + std::to_string(processId) + ")";
}

// This process's own published block, to see when the monitor has written a request.
class OwnBlock {
public:
  OwnBlock() {
    const std::string name = VI_PUBLICATION_PREFIX + ThisProcess();
    mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    if (mapping_ != nullptr) {
      block_ = static_cast<const volatile VirtualInterfacePublication*>(
          MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(VirtualInterfacePublication)));
    }
    EXPECT_NE(block_, nullptr) << "the virtual interface publishes no block";
  }
  ~OwnBlock() {
    if (block_ != nullptr)
      UnmapViewOfFile(const_cast<VirtualInterfacePublication*>(block_));
    if (mapping_ != nullptr)
      CloseHandle(mapping_);
  }
  OwnBlock(const OwnBlock&) = delete;
  OwnBlock& operator=(const OwnBlock&) = delete;

  std::uint32_t RequestSequence() const { return block_->requestSequence; }

private:
  HANDLE mapping_ = nullptr;
  const volatile VirtualInterfacePublication* block_ = nullptr;
};

// The number a readout starts with ("176.0 µs", "43.9"); none if it starts with none.
inline std::optional<double> NumberIn(const std::string& text) {
  double number = 0;
  if (std::sscanf(text.c_str(), "%lf", &number) != 1) {
    return std::nullopt;
  }
  return number;
}

// The device open for DMX, watched by a monitor.
class MonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(device.Reset());
    handle = OpenForDmx(driver);
    ASSERT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(GetCurrentProcessId())));
  }
  void TearDown() override {
    if (handle != nullptr) {
      driver.FT_Close(handle);
    }
  }

  // Sends the same frame a few times: a frame is complete once the next break has begun, so
  // the newest complete one then carries these slots.
  void SendFrames(std::uint8_t startCode, const Slots& slots) {
    for (int i = 0; i < 3; ++i) {
      SendFrame(driver, handle, startCode, slots);
    }
  }
  // Clicks a button and waits until the monitor has written its request into the block.
  bool Press(int buttonId) {
    const std::uint32_t before = own.RequestSequence();
    if (!monitor.Enabled(buttonId)) {
      ADD_FAILURE() << "button " << buttonId << " is disabled";
      return false;
    }
    monitor.Click(buttonId);
    return WaitFor([&] { return own.RequestSequence() != before; });
  }

  virtual_interface::Client device;
  const virtual_interface::DriverEntryPoints& driver = device.Driver();
  OwnBlock own;
  MonitorProcess monitor{"--pid " + ThisProcess()};
  d2xx::Handle handle = nullptr;
};

} // namespace monitor_testing

#endif
