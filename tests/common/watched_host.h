// Runs a host program of the library as a child process on the virtual interface, as a user
// runs it: the box robot answers every box it shows with OK, and its line is read from the
// block its virtual interface publishes, held past the process's end, so that the last frame
// it sent before its close can still be read once it has gone.
#ifndef LUMIVAR_TESTS_WATCHED_HOST_H
#define LUMIVAR_TESTS_WATCHED_HOST_H

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "box_robot.h"
#include "publication_copy.h"

namespace lumivar::tests {

struct HostRun {
  bool started = false;
  bool ended = false; // false: it was still running at the time bound, and has been ended
  DWORD exitCode = 0;
  LONGLONG endSeenAt = 0; // the performance counter when the watcher saw the process ended
  std::vector<boxrobot::BoxRecord> boxes;
  std::vector<VirtualInterfaceFrame> frames;            // every complete frame seen, oldest first
  std::optional<virtual_interface::Publication> last;   // the block as the process left it
  std::vector<std::string> output;                      // its standard output and error, one a line
};

// `text` in double quotes, as one argument of a command line.
std::string Quoted(const std::string& text);

// Starts `commandLine` in `folder` ("": this process's current folder), with its standard
// output and error written to the file `outputPath` (Windows Node.js under Wine cannot write
// its console output to a pipe), and watches it until it ends or `timeout` has passed.
HostRun RunWatchedHost(const std::string& commandLine, const std::string& outputPath,
                       const std::string& folder = "",
                       std::chrono::milliseconds timeout = std::chrono::seconds(90));

// The newest complete frame on the line when the process ended: the last one sent whole
// before its close. None when the process published no line or sent no complete frame.
std::optional<VirtualInterfaceFrame> LastFrameBeforeTheClose(const HostRun& run);

// "title / text" of each box, in the order they came up.
std::vector<std::string> BoxTexts(const HostRun& run);

// How the process ended, and its output, for a failure's message.
std::string Describe(const HostRun& run);

} // namespace lumivar::tests

#endif
