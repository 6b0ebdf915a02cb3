// The console program that check_nuget_with_sdk.sh makes from scratch, restores from the
// NuGet package and builds with the .NET SDK (its Program.cs is nuget/Program.cs), run as a
// user runs it on the package's virtual interface, its boxes answered and its line read
// (tests/common/watched_host.h): as built, by the 64-bit runtime and by the 32-bit one, and as
// published, from its own folder. The script gives each run in an environment variable,
// "<folder to run in>|<command line>".
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_boxes.h"
#include "watched_host_expectations.h"

namespace {

using lumivar::tests::Describe;
using lumivar::tests::HostRun;

struct ProgramRun {
  const char* name;
  const char* variable; // "<folder>|<command line>"
  int bits;
};

void PrintTo(const ProgramRun& run, std::ostream* out) { *out << run.name; }

// What the program says, line by line, when the managed API refuses every frame of a wrong
// length and hands over the two whole ones, in a process of `bits` bits.
std::vector<std::string> ExpectedOutput(int bits) {
  std::vector<std::string> lines = {"process: " + std::to_string(bits) + "-bit"};
  for (const char* length : {"0", "511", "513"}) {
    lines.push_back(std::string("UpdateDmx refused ") + length +
                    " bytes as an array: ArgumentException");
    lines.push_back(std::string("UpdateDmx refused ") + length +
                    " bytes of a larger array: ArgumentException");
  }
  for (const char* line :
       {"Lumivar: 1", "SetStartCode: 44", "SetDmxRate: 0", "UpdateDmx of an array: 1",
        "UpdateDmx of a part of an array: 1", "CloseDmx: 1"}) {
    lines.emplace_back(line);
  }
  return lines;
}

// A whole frame of start code 44 whose slots 1, 2 and 512 are at these levels, the rest dark.
bool Carries(const VirtualInterfaceFrame& frame, int slotOne, int slotTwo, int slot512) {
  const bool restDark = std::all_of(frame.slots + 2, frame.slots + VI_SLOTS_KEPT - 1,
                                    [](std::uint8_t level) { return level == 0; });
  return frame.slotCount == 512 && frame.startCode == 44 && frame.slots[0] == slotOne &&
         frame.slots[1] == slotTwo && frame.slots[511] == slot512 && restDark;
}

// The variable's value, or "" when it is not set.
std::string EnvironmentVariable(const char* name) {
  const DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
  if (length == 0) {
    return "";
  }
  std::string value(length, '\0');
  value.resize(GetEnvironmentVariableA(name, value.data(), length));
  return value;
}

class NuGetProgramTest : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(NuGetProgramTest, RefusesWrongLengthsAndSendsWhatItHandsOverToItsLastLevels) {
  const std::string runOf = EnvironmentVariable(GetParam().variable);
  ASSERT_FALSE(runOf.empty()) << GetParam().variable << " is not set";
  const std::size_t bar = runOf.find('|');
  ASSERT_NE(bar, std::string::npos) << GetParam().variable << "=" << runOf;
  const std::string folder = runOf.substr(0, bar);
  const HostRun run =
      lumivar::tests::RunWatchedHost(runOf.substr(bar + 1), folder + "\\program.output", folder);

  lumivar::tests::ExpectAnOpenAndAClose(
      run, {expected::kStartCodeChangedTo44, expected::kRateChangedTo0});
  EXPECT_EQ(run.output, ExpectedOutput(GetParam().bits)) << Describe(run);
  const bool arraySent = std::any_of(run.frames.begin(), run.frames.end(),
                                     [](const auto& frame) { return Carries(frame, 128, 64, 32); });
  EXPECT_TRUE(arraySent) << "no frame carried the array's levels; " << Describe(run);
  const std::optional<VirtualInterfaceFrame> last = lumivar::tests::LastFrameBeforeTheClose(run);
  ASSERT_TRUE(last.has_value()) << Describe(run);
  EXPECT_TRUE(Carries(*last, 255, 0, 16))
      << "the last frame before the close, frame " << last->number << ", has start code "
      << int{last->startCode} << " and slots 1, 2, 512 at " << int{last->slots[0]} << ", "
      << int{last->slots[1]} << ", " << int{last->slots[511]};
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NuGetProgramTest,
    ::testing::Values(ProgramRun{"BuiltRunBy64BitDotNet", "LUMIVAR_NUGET_BUILT_X64", 64},
                      ProgramRun{"BuiltRunBy32BitDotNet", "LUMIVAR_NUGET_BUILT_X86", 32},
                      ProgramRun{"PublishedRunFromItsFolder", "LUMIVAR_NUGET_PUBLISHED_X64", 64}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
