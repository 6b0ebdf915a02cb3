// Runs a program as a child process while a box robot answers the boxes it shows, for tests
// of programs that are hosts of the library themselves.
#ifndef LUMIVAR_WATCHED_PROCESS_H
#define LUMIVAR_WATCHED_PROCESS_H

#include <string>
#include <vector>

#include "box_robot.h"

namespace lumivar::boxrobot {

struct WatchedRun {
  bool ended = false; // false: it was still running at the time bound, and has been ended
  DWORD exitCode = 0;
  std::vector<BoxRecord> boxes;
};

// Starts `commandLine`, answers every box of the child with `answer`, and waits up to
// `timeout` for it to end.
WatchedRun RunWatched(const std::string& commandLine, Answer answer = Answer::Ok,
                      Millis timeout = Millis{30000});

} // namespace lumivar::boxrobot

#endif
