// Measures the frame rate the real monitor shows while this program sends DMX frames back to
// back on the virtual interface, against the rate the line carries, and prints what it finds;
// it asserts nothing. Run it with scripts/bench.sh.
//
//  (g) the monitor's frames per second over the line's, read ten times half a second apart.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "dmx_frames.h"
#include "drive_problems.h"
#include "line_view.h"
#include "monitor_process.h"
#include "program_folder.h"
#include "virtual_interface_client.h"

namespace {

using bench::Median;
using bench::Percentile;

void PrintProblem(const std::string& problem) { std::fprintf(stderr, "%s\n", problem.c_str()); }

} // namespace

int main() {
  drive::SetProblemHandler(&PrintProblem);
  virtual_interface::Client device;
  if (!device.Reset()) {
    std::fprintf(stderr, "the virtual interface does not load or is in use\n");
    return 1;
  }
  const virtual_interface::DriverEntryPoints& driver = device.Driver();
  const d2xx::Handle handle = bench::OpenForDmx(driver);
  MonitorProcess monitor("--pid " + std::to_string(GetCurrentProcessId()),
                         ProgramFolder() + "\\" LUMIVAR_MONITOR_FROM_BENCH);

  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending) {
      bench::SendFrame(driver, handle);
    }
  });
  Sleep(1500); // the monitor's rate needs a few looks at the counter first
  std::vector<double> ratios;
  for (int reading = 0; reading < 10; ++reading) {
    Sleep(500);
    const std::string shown = monitor.Text(lumivar::monitor::Readout::FramesPerSecond);
    const std::optional<virtual_interface::Frame> newest = device.NewestCompleteFrame();
    double perSecond = 0;
    if (newest && std::sscanf(shown.c_str(), "%lf", &perSecond) == 1) {
      ratios.push_back(perSecond * static_cast<double>(newest->periodNs) / 1e9);
    }
  }
  sending = false;
  sender.join();
  driver.FT_Close(handle);
  std::printf("(g) the monitor's frames per second over the line's, %zu readings: median %.3f, "
              "lowest %.3f, highest %.3f\n",
              ratios.size(), Median(ratios), Percentile(ratios, 0.0), Percentile(ratios, 1.0));
  return 0;
}
