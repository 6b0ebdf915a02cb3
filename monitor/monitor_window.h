// The monitor's window: the readouts, the buttons that send requests, and the slot grid,
// refreshed from a look at the watched block every 100 ms.
#ifndef LUMIVAR_MONITOR_MONITOR_WINDOW_H
#define LUMIVAR_MONITOR_MONITOR_WINDOW_H

#include <windows.h>

#include <optional>

namespace lumivar::monitor {

// Shows the window and runs its messages until it is closed; the program's exit code.
int RunMonitorWindow(std::optional<DWORD> onlyProcess, int show);

} // namespace lumivar::monitor

#endif
