// The monitor of the other bitness (the 64-bit one watching this 32-bit program, or the other
// way round) reads this program's virtual interface: the publication has one layout for both.
#include <algorithm>

#include "monitor_fixture.h"

namespace monitor_testing {
namespace {

// The other build's monitor, by its path from this program's folder.
std::string OtherBitnessMonitor() {
  std::string relative = LUMIVAR_OTHER_BITNESS_MONITOR;
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return ProgramFolder() + "\\" + relative;
}

TEST(MonitorOfTheOtherBitness, ShowsThisProgramsLine) {
  const std::string program = OtherBitnessMonitor();
  ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES)
      << program << " is not built: the test command builds both bitnesses";
  virtual_interface::Client device;
  ASSERT_TRUE(device.Reset());
  MonitorProcess monitor("--pid " + ThisProcess(), program);
  ASSERT_TRUE(monitor.WaitForText(Readout::Watch, WatchingText(GetCurrentProcessId())));
  const d2xx::Handle handle = OpenForDmx(device.Driver());
  for (int i = 0; i < 3; ++i) {
    SendFrame(device.Driver(), handle, 23, SlotPattern(9));
  }
  EXPECT_TRUE(monitor.WaitForText(Readout::Device, "Plugged in"));
  EXPECT_TRUE(monitor.WaitForText(Readout::Interface, "Open"));
  EXPECT_TRUE(monitor.WaitForText(Readout::StartCode, "23 (0x17)"));
  EXPECT_TRUE(monitor.WaitForText(Readout::SlotsPerFrame, "512"));
  EXPECT_EQ(device.Driver().FT_Close(handle), d2xx::kOk);
}

} // namespace
} // namespace monitor_testing
