// The real LumivarMonitor.exe in a process of its own, read and driven from another program
// as a person would: its readouts by WM_GETTEXT, its buttons and cells by posted clicks.
// Posted, as the system posts a person's input; the driver then waits for the effect. What
// goes wrong on the way is told through drive_problems.h.
#ifndef LUMIVAR_RIG_DRIVE_MONITOR_PROCESS_H
#define LUMIVAR_RIG_DRIVE_MONITOR_PROCESS_H

#include <windows.h>

#include <cstddef>
#include <string>

#include "line_view.h"
#include "program_folder.h"
#include "slot_grid_layout.h"
#include "waiting.h"
#include "window_picture.h"

class MonitorProcess {
public:
  // Starts the monitor beside this program with `arguments` and waits for its window; a
  // problem at once if there is none.
  explicit MonitorProcess(const std::string& arguments);
  // The same with the monitor at the path `program`.
  MonitorProcess(const std::string& arguments, const std::string& program);
  // Takes over the monitor that another program started, running as process `id`, and waits
  // for its window; a problem at once if there is none.
  explicit MonitorProcess(DWORD id);
  // Closes the window and waits for the program to end; ends it if it does not.
  ~MonitorProcess();
  MonitorProcess(const MonitorProcess&) = delete;
  MonitorProcess& operator=(const MonitorProcess&) = delete;

  HWND Window() const { return window_; }
  bool Running() const;
  // Until the program ends, as when a person closes its window.
  void WaitUntilEnded() const;

  std::string Text(lumivar::monitor::Readout readout) const;
  // Waits until the readout shows `expected`; false (and a problem that names the text it
  // shows) if it does not within the time.
  bool WaitForText(lumivar::monitor::Readout readout, const std::string& expected) const;
  bool Enabled(int buttonId) const;
  void Click(int buttonId) const;
  // How the grid lays out its cells at the size it has now: the grid is as large as its cells,
  // and a grid of that size is laid out the same way again (slot_grid_layout.h).
  lumivar::monitor::SlotGridLayout Cells() const;
  // Clicks the cell of `slot` in the grid and waits until the Channel readout follows it.
  bool FollowChannel(std::size_t slot) const;
  // The window as it is on screen now, frame and caption included, or the control `id` alone
  // if given (see PictureOf).
  Picture Snapshot(int id = 0) const;

private:
  void WaitForWindow();
  HWND Control(int id) const;

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

#endif
