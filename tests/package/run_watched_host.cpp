// Runs a program of the unpacked package, or one built from it, as a user does, on the
// virtual interface, for the package's shell checks: the box robot answers its boxes and its
// line is read (tests/common/watched_host.h). Says how it ended, its boxes and the levels of
// channels 1 and 2 in the last frame on the line before its close, and ends with 0 only when
// the program ended by itself with 0, after the library's opening and closing boxes, all
// answered, and at least one frame.
// Usage: run_watched_host <folder to run in> <output file> <program> [<argument>...]
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "watched_host.h"

namespace {

std::string CommandLine(int argc, char** argv) {
  std::string command;
  for (int index = 0; index < argc; ++index) {
    command += (index == 0 ? "\"" : " \"") + std::string(argv[index]) + "\"";
  }
  return command;
}

bool AllAnswered(const lumivar::tests::HostRun& run) {
  return std::all_of(run.boxes.begin(), run.boxes.end(), [](const auto& box) {
    return box.outcome == lumivar::boxrobot::Outcome::Answered;
  });
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: run_watched_host <folder> <output file> <program> [<argument>...]\n", stderr);
    return 2;
  }
  const lumivar::tests::HostRun run =
      lumivar::tests::RunWatchedHost(CommandLine(argc - 3, argv + 3), argv[2], argv[1]);
  std::printf("%s", lumivar::tests::Describe(run).c_str());
  const std::vector<std::string> expectedBoxes = {expected::kBanner, expected::kReady,
                                                  expected::kClosed};
  const bool boxesAsExpected = lumivar::tests::BoxTexts(run) == expectedBoxes && AllAnswered(run);
  for (const auto& box : run.boxes) {
    std::ostringstream line;
    line << box;
    std::printf("box: %s\n", line.str().c_str());
  }
  std::printf("boxes: %zu, %s\n", run.boxes.size(),
              boxesAsExpected ? "the library's opening and closing ones, all answered"
                              : "not the library's opening and closing ones, all answered");
  std::printf("frames seen: %zu\n", run.frames.size());
  const std::optional<VirtualInterfaceFrame> last = lumivar::tests::LastFrameBeforeTheClose(run);
  if (last) {
    std::printf("last frame before the close: channels 1 and 2 at %d and %d\n", last->slots[0],
                last->slots[1]);
  }
  return run.started && run.ended && run.exitCode == 0 && boxesAsExpected && !run.frames.empty()
             ? 0
             : 1;
}
