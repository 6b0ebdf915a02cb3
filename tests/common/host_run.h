// A third-party host of the library run as its user runs it, for the tests of the guide's
// examples that run in a runtime of their own (Windows Node.js, .NET): the box robot answers
// every box with OK, the line of the process is read through the block its virtual interface
// publishes, held past the process's end, and what it prints goes to a file.
#ifndef LUMIVAR_TESTS_HOST_RUN_H
#define LUMIVAR_TESTS_HOST_RUN_H

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "box_robot.h"
#include "publication_copy.h"

struct HostRun {
  bool started = false;
  bool ended = false; // false: it was still running at the time bound, and has been ended
  DWORD exitCode = 0;
  std::vector<lumivar::boxrobot::BoxRecord> boxes;
  std::vector<VirtualInterfaceFrame> frames;           // every complete frame seen, oldest first
  std::optional<virtual_interface::Publication> last; // the block as the process left it
  std::vector<std::string> output;                    // its standard output and error, one a line
};

std::string Quoted(const std::string& text);

// Runs `commandLine` until it ends, or for 90 s at most. Its standard output and error go to
// `name`.output in this program's folder: some runtimes under Wine cannot write their console
// output to a pipe (Windows Node.js fails with EBADF).
HostRun RunHost(const std::string& name, const std::string& commandLine);

// Each box as "title / text", in the order they came up.
std::vector<std::string> BoxesOf(const HostRun& run);

// How the process ended and what it printed, for a failure's message.
std::string Describe(const HostRun& run);

// What every run of an example must end with: it ended by itself with exit code 0, the
// library's boxes of an open and a close came up and were all answered, and the device was
// closed without a call out of turn.
void ExpectAnOpenAndAClose(const HostRun& run);

#endif
