// A program that ends while the library sends, by returning from main or by ExitProcess from
// another thread while the sender is inside a write. The system then ends the sender wherever
// it is and detaches FTD2XX.DLL before the library, so the library leaves everything to the
// system: no driver call reaches the detached driver, none overlaps the killed sender's write,
// no box comes up, and the process ends at once with its own exit code. The host is watched
// from this process (process_end_host.cpp), its boxes answered and its line read from the block
// its virtual interface publishes, held past its end.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "process_end_host.h"
#include "program_folder.h"
#include "watched_host.h"

namespace {

using lumivar::tests::HostRun;
namespace process_end = lumivar::tests::process_end;

// Time enough for any process's end under Wine on a loaded machine; a box or a hung call at
// the end takes longer.
constexpr double kEndSeconds = 1.0;

struct EndCase {
  const char* name;
  const char* mode;
  DWORD exitCode;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

// The performance counter's reading that the host printed as it ended its process.
std::optional<LONGLONG> EndingMoment(const HostRun& run) {
  const std::string prefix = process_end::kEndingAt;
  for (const std::string& line : run.output) {
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  }
  return std::nullopt;
}

double SecondsBetween(LONGLONG from, LONGLONG to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to - from) / static_cast<double>(frequency.QuadPart);
}

class DllProcessEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(DllProcessEndTest, EndsAtOnceWithNoDriverCallAfterTheDetachAndNoBox) {
  const EndCase& c = GetParam();
  const std::string folder = ProgramFolder();
  const HostRun run = lumivar::tests::RunWatchedHost(
      lumivar::tests::Quoted(folder + "\\driver_process_end_host.exe") + " " + c.mode,
      folder + "\\process_end_" + c.name + ".output", folder);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.ended) << "it hung at its end; " << lumivar::tests::Describe(run);
  EXPECT_EQ(run.exitCode, c.exitCode) << lumivar::tests::Describe(run);
  EXPECT_EQ(lumivar::tests::BoxTexts(run),
            (std::vector<std::string>{expected::kBanner, expected::kReady}))
      << "only the open's boxes, none as the process ends";

  ASSERT_TRUE(run.last.has_value()) << "the host published no line";
  EXPECT_EQ(run.last->counters.callsAfterDetach, 0u) << "driver calls after the driver's detach";
  EXPECT_EQ(run.last->counters.overlappingCalls, 0u);
  EXPECT_EQ(run.last->counters.callsOnHandleNotOpen, 0u);

  const std::optional<LONGLONG> ending = EndingMoment(run);
  ASSERT_TRUE(ending.has_value()) << lumivar::tests::Describe(run);
  EXPECT_LE(SecondsBetween(*ending, run.endSeenAt), kEndSeconds)
      << "seconds from the host's end of its process to the process's end";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DllProcessEndTest,
    ::testing::Values(EndCase{"ReturnFromMain", process_end::kReturnFromMain,
                              process_end::kReturnedFromMain},
                      EndCase{"ExitProcessFromAThreadWhileTheSenderWrites",
                              process_end::kExitFromThread, process_end::kExitedFromThread}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
