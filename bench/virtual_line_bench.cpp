// Measures the virtual interface's DMX line under Wine, as a sender that calls it back to back
// sees it, and prints what it finds; it asserts nothing. Run it with scripts/bench.sh.
//
//  (e) break, mark after break and frame period as recorded, over the line time of the calls
//      that make them: what the system's timed waits add on top;
//  (f) the sending thread's processor time while its calls wait out their line time, as a
//      share of that time: the waits sleep rather than spin.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_figures.h"
#include "dmx_frames.h"
#include "virtual_interface_client.h"

namespace {

using bench::Median;
using bench::OpenForDmx;
using bench::Percentile;
using bench::SendFrame;

constexpr int kFrames = 200; // about 4.7 s: the system counts processor time in 10 ms steps
void PrintFigure(const char* what, const std::vector<double>& valuesUs, const char* lineTime) {
  std::printf("    %-16s median %9.1f us, worst %9.1f us (line time %s)\n", what,
              Median(valuesUs), Percentile(valuesUs, 1.0), lineTime);
}

} // namespace

int main() {
  virtual_interface::Client device;
  if (!device.Reset()) {
    std::fprintf(stderr, "the virtual interface does not load or is in use\n");
    return 1;
  }
  const virtual_interface::DriverEntryPoints& driver = device.Driver();
  const d2xx::Handle handle = OpenForDmx(driver);
  const std::uint64_t firstCall = device.ReadCounters().callsTotal;
  const double processorBefore = bench::ProcessorSeconds(GetCurrentThread());
  for (int frame = 0; frame < kFrames; ++frame) {
    SendFrame(driver, handle);
  }
  const double processor = bench::ProcessorSeconds(GetCurrentThread()) - processorBefore;
  const std::uint64_t lastCall = device.ReadCounters().callsTotal - 1;
  driver.FT_Close(handle);

  std::vector<double> breakUs;
  std::vector<double> markAfterBreakUs;
  std::vector<double> periodUs;
  for (const virtual_interface::Frame& frame : device.Frames()) {
    breakUs.push_back(static_cast<double>(frame.breakLengthNs) / 1e3);
    markAfterBreakUs.push_back(static_cast<double>(frame.markAfterBreakNs) / 1e3);
    if ((frame.flags & VI_FRAME_COMPLETE) != 0) {
      periodUs.push_back(static_cast<double>(frame.periodNs) / 1e3);
    }
  }
  std::printf("(e) %d frames sent back to back:\n", kFrames);
  // A control call takes 250 us of line time, a byte 44 us.
  PrintFigure("break", breakUs, "250 us: the break-off call");
  PrintFigure("mark after break", markAfterBreakUs, "100 us: the start code's USB transfer");
  PrintFigure("period", periodUs, "23272 us: two control calls, two transfers and 513 bytes");

  const auto first = device.ReadCall(firstCall);
  const auto last = device.ReadCall(lastCall);
  if (first && last) {
    const double lineSeconds = static_cast<double>(last->exitNs - first->entryNs) / 1e9;
    std::printf("(f) the sending thread's processor time over the line time of its %llu calls: "
                "%.3f s / %.3f s = %.1f %%\n",
                static_cast<unsigned long long>(lastCall - firstCall + 1), processor,
                lineSeconds, 100.0 * processor / lineSeconds);
  }
  return 0;
}
