// What the library's soaks and stop tests check at their end: the process's handles of every
// type, its threads and its address space back where they were, within what Wine itself
// keeps.
#ifndef LUMIVAR_TESTS_FOOTPRINT_CHECK_H
#define LUMIVAR_TESTS_FOOTPRINT_CHECK_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "box_robot.h"
#include "lumivar_dll.h"
#include "process_footprint.h"

constexpr std::uint64_t kMebibyte = std::uint64_t{1024} * 1024;

// What a hundred or more cycles that open the interface may leave: a key or two that Wine's
// own boxes and timers keep, and the test's own records of the boxes it answered. A handle a
// cycle, or 30 KB a cycle (three times more than this over a hundred cycles), is beyond it.
constexpr lumivar::footprint::Slack kOpeningSlack{2, 2 * kMebibyte};

// What one stop may leave once the library is unloaded: nothing. Not one handle, and no
// thread's stack (3 MB under this Wine); the bytes are for Wine's own small allocations.
constexpr lumivar::footprint::Slack kStopSlack{0, 1 * kMebibyte};

// Opens the interface through `lumivar` and closes it, `robot` answering the boxes with OK,
// then loads the library afresh: what Wine sets up once in a process (at its first boxes,
// the first timer, the first thread's end) is then in the footprint a test reads next, and
// nothing of the library's is (it keeps a stopped sender's handles until it opens again).
void OpenCloseAndReload(LumivarDll& lumivar, const lumivar::boxrobot::BoxRobot& robot);

// Waits for the footprint to come back to `before` within `slack` (threads and their stacks
// leave a moment after they end), prints both footprints' figures under the test's name and
// fails the test if it did not come back.
void ExpectFootprintBackTo(const lumivar::footprint::Footprint& before,
                           lumivar::footprint::Slack slack);

// The system DLLs a module imports, loaded once more and held for as long as this lives, so
// that unloading the module unloads nothing of the system: Wine's WINMM.DLL leaves a dozen
// registry keys behind every time it is unloaded.
class ImportsHeld {
public:
  explicit ImportsHeld(HMODULE module);
  ~ImportsHeld();
  ImportsHeld(const ImportsHeld&) = delete;
  ImportsHeld& operator=(const ImportsHeld&) = delete;

private:
  std::vector<HMODULE> held_;
};

#endif
