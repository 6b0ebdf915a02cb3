// Which process a reader of the virtual interface's published blocks watches, or what it
// waits for.
#ifndef VIRTUAL_INTERFACE_WATCHED_H
#define VIRTUAL_INTERFACE_WATCHED_H

#include <cstdint>
#include <string>

namespace virtual_interface {

enum class Watch {
  WaitingForAny,     // no program uses the virtual interface (it follows the newest one)
  WaitingForProcess, // the one process asked for runs but has not loaded it (yet)
  Watching,
  NotRunning, // the one process asked for has ended, or never ran
};

struct Watched {
  Watch watch = Watch::WaitingForAny;
  std::uint32_t processId = 0; // 0 while waiting for any
  std::string programName;     // the watched program's file name (UTF-8), empty if unknown
};

bool operator==(const Watched& left, const Watched& right);
bool operator!=(const Watched& left, const Watched& right);

} // namespace virtual_interface

#endif
