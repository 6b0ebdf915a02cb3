// What the library's soaks and stop tests check: the process's handles of every type, its
// threads, its address space and its heap back where they were, within what Wine itself
// keeps.
#ifndef LUMIVAR_TESTS_FOOTPRINT_CHECK_H
#define LUMIVAR_TESTS_FOOTPRINT_CHECK_H

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "box_robot.h"
#include "lumivar_dll.h"
#include "process_footprint.h"

constexpr std::uint64_t kKibibyte = 1024;
constexpr std::uint64_t kMebibyte = 1024 * kKibibyte;

// What a soak may leave, from its first cycle to its last and back to the start, with every
// reading taken once a box robot has set itself up (ShowABoxForTheRobot): no handle of any
// type. Wine keeps seven registry keys and 100 KB of heap once the first box robot of a
// process looks at the windows, and nothing more for the library's boxes and timers. Every
// soak here, both bitnesses: no type grew, the address space by 0 KB, the heap by 0 bytes
// from the first cycle to the last and by 0 to 8 bytes back to the start. The heap is read
// where the test holds no record of its own from the cycles (a fresh robot, no frames kept),
// and a reading taken while the robot looks at the windows, which sees its passing 512 bytes
// (32-bit) or 1 KB (64-bit), is read again: so the heap's slack is only for the few bytes
// kept once, and 64 bytes is below what one byte a cycle leaves over a hundred cycles. The
// address space grows in steps of up to 2 MB.
inline const lumivar::footprint::Slack kSoakSlack{{}, 2 * kMebibyte, 64};

// What one stop may leave once the library is unloaded: not one handle, no thread's stack
// (3 MB under this Wine), and a quarter of a kilobyte of heap. Every place of the stop
// matrix, both bitnesses: the heap came back within 0 to 8 bytes, the address space by 0 KB.
// A reading taken while the robot looks at the windows sees its passing 512 bytes or 1 KB as
// well, and the wait reads again.
inline const lumivar::footprint::Slack kStopSlack{{}, 1 * kMebibyte, 256};

// Opens the interface through `lumivar` and closes it, `robot` answering the boxes with OK,
// then loads the library afresh: what Wine sets up once in a process (at its first boxes,
// the first timer, the first thread's end) is then in the footprint a test reads next, and
// nothing of the library's is (it keeps a stopped sender's handles until it opens again).
void OpenCloseAndReload(LumivarDll& lumivar, const lumivar::boxrobot::BoxRobot& robot);

// Shows a box of the test's own and returns once a box robot of the process has answered
// it. A robot's thread sets itself up at its first looks at the windows (the first robot in
// a process: 7 registry keys and 100 KB of heap that Wine keeps; every robot: 1.3 KB more
// for its thread), so a footprint read before that would see the robot grow: read it after
// this, with the robot's one record of this box. The calling thread's message queue handle
// is opened first, so that whether it holds one does not depend on how soon the box was
// answered.
void ShowABoxForTheRobot();

// The footprint of a stop test, read with the library unloaded, at both ends: loaded, the
// library holds up to 2 KB of heap that it gives back at its unload, which would hide as much
// of a leak. Each reading is taken with a fresh robot in `robot` that has answered one box
// (one that has seen more holds their records). The first unloads the library, reads, and
// loads it again; the second unloads it and expects the footprint back within kStopSlack.
lumivar::footprint::Footprint ReadWithTheLibraryUnloaded(
    LumivarDll& lumivar, std::optional<lumivar::boxrobot::BoxRobot>& robot);
void ExpectBackWithTheLibraryUnloaded(LumivarDll& lumivar,
                                      std::optional<lumivar::boxrobot::BoxRobot>& robot,
                                      const lumivar::footprint::Footprint& before);

// Waits for the footprint to come back to `before` within `slack` (threads and their stacks
// leave a moment after they end), prints both footprints' figures under the test's name and
// fails the test if it did not come back.
void ExpectFootprintBackTo(const lumivar::footprint::Footprint& before,
                           const lumivar::footprint::Slack& slack);

// The same for a soak's reading at its last cycle against the one at its first, both taken
// with the library loaded: what grows from one to the other is kept by every cycle, even
// where the library gives it back at its unload.
void ExpectNoGrowthSinceTheFirstCycle(const lumivar::footprint::Footprint& first,
                                      const lumivar::footprint::Slack& slack);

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
