// The monitor window's class and the ids of its controls: the readouts are STATIC controls
// whose text is the readout, so a test (or a screen reader) in another process reads them
// with WM_GETTEXT, and presses the buttons as a person would.
#ifndef LUMIVAR_MONITOR_MONITOR_IDS_H
#define LUMIVAR_MONITOR_MONITOR_IDS_H

#include <cstdint>

#include "line_view.h"

namespace lumivar::monitor {

constexpr const wchar_t* kMonitorWindowClass = L"LumivarMonitor";

constexpr int kUnplugButton = 101;
constexpr int kPlugBackButton = 102;
constexpr int kFailWritesButton = 103;
constexpr int kSlotGrid = 110;
constexpr int kSlotLegend = 111;

// How many of the next writes "Fail next writes" makes fail.
constexpr std::uint32_t kWritesFailed = 2;

constexpr int kFirstReadout = 200;
constexpr int ReadoutId(Readout readout) { return kFirstReadout + static_cast<int>(readout); }
constexpr int kFirstReadoutLabel = 300;
constexpr int ReadoutLabelId(Readout readout) {
  return kFirstReadoutLabel + static_cast<int>(readout);
}

} // namespace lumivar::monitor

#endif
