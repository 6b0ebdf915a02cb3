// Where the library looks for FTD2XX.DLL: beside the host program, beside itself, in the
// system folder, and nowhere else. This program has no FTD2XX.DLL beside it.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_robot.h"
#include "expected_boxes.h"
#include "lumivar.h"
#include "program_folder.h"

namespace {

using lumivar::boxrobot::Answer;
using lumivar::boxrobot::BoxRobot;
using ::testing::ElementsAre;

// A folder of the build, from this program's folder.
std::string BuildFolder(const char* relative) { return ProgramFolder() + "\\" + relative; }

// Loads Lumivar.dll from `folder`, calls Lumivar and unloads it again; gives back the result.
std::int32_t OpenWithLibraryIn(const std::string& folder) {
  HMODULE library = LoadLibraryA((folder + "\\Lumivar.dll").c_str());
  EXPECT_NE(library, nullptr) << folder;
  if (library == nullptr) {
    return -1;
  }
  FARPROC address = GetProcAddress(library, "Lumivar");
  decltype(&::Lumivar) lumivar = nullptr;
  std::memcpy(&lumivar, &address, sizeof lumivar);
  const std::int32_t result = lumivar();
  FreeLibrary(library);
  return result;
}

std::vector<std::string> Texts(const BoxRobot& robot) {
  std::vector<std::string> texts;
  for (const auto& box : robot.Boxes()) {
    texts.push_back(box.title + " / " + box.text);
  }
  return texts;
}

// The current folder and PATH are where anyone can plant a DLL: a driver there is not used.
TEST(DriverLocationTest, NotFromTheCurrentFolderNorFromPath) {
  const std::string planted = BuildFolder("..\\..\\virtual");
  ASSERT_NE(GetFileAttributesA((planted + "\\FTD2XX.DLL").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(SetCurrentDirectoryA(planted.c_str()));
  ASSERT_TRUE(SetEnvironmentVariableA("PATH", planted.c_str()));
  BoxRobot robot({}, Answer::Ok);
  EXPECT_EQ(OpenWithLibraryIn(ProgramFolder()), 0);
  EXPECT_THAT(Texts(robot), ElementsAre(expected::kDriverLoadFailed, expected::kCopyDriver));
  EXPECT_EQ(GetModuleHandleA("FTD2XX.DLL"), nullptr);
}

// The driver-dll tests' folder holds Lumivar.dll with the virtual FTD2XX.DLL beside it.
TEST(DriverLocationTest, BesideTheLibraryWhenNotBesideTheProgram) {
  BoxRobot robot({}, Answer::Ok);
  EXPECT_EQ(OpenWithLibraryIn(BuildFolder("..\\driver-dll")), 1);
  EXPECT_THAT(Texts(robot),
              ElementsAre(expected::kBanner, expected::kReady, expected::kClosed));
}

TEST(DriverLocationTest, ADriverLackingEntryPointsIsNotKept) {
  const std::string folder = BuildFolder("incomplete-driver");
  BoxRobot robot({}, Answer::Ok);
  EXPECT_EQ(OpenWithLibraryIn(folder), 0);
  EXPECT_THAT(Texts(robot), ElementsAre(expected::kDriverLoadFailed, expected::kCopyDriver));
  EXPECT_EQ(GetModuleHandleA((folder + "\\FTD2XX.DLL").c_str()), nullptr)
      << "the library gave the incomplete driver back";
}

} // namespace
