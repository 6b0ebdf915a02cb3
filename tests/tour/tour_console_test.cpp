// LumivarTour.exe is a program of the Windows subsystem: started as a double-click starts it,
// it has no console; what it says goes to the console of the command prompt it was started
// from, or to the file a script sends it to, and it ends with its own exit code either way.
// Its usage line, which it says and ends with code 2 for an argument it does not know, shows
// that path as the scripted tour's report takes it (the scripted tour's own test reads that
// report through a pipe).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "monitor_process.h"
#include "program_folder.h"
#include "tester_process.h"
#include "tour_run.h"

namespace {

constexpr const char* kUsage = "usage: LumivarTour.exe [--scripted]";

// The tour of the build's try folder, by its path from this program's folder.
std::string Tour() {
  std::string relative = LUMIVAR_TOUR;
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return ProgramFolder() + "\\" + relative;
}

// The subsystem its header names: IMAGE_SUBSYSTEM_WINDOWS_GUI or _CUI.
WORD SubsystemOf(const std::string& program) {
  std::ifstream file(program, std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  file.read(reinterpret_cast<char*>(&dos), sizeof dos);
  // The optional header's subsystem field lies at the same place for 32 and 64 bits, after
  // the signature and the file header.
  constexpr std::size_t kSubsystemInHeaders =
      sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem);
  file.seekg(dos.e_lfanew + static_cast<std::streamoff>(kSubsystemInHeaders));
  WORD subsystem = 0;
  file.read(reinterpret_cast<char*>(&subsystem), sizeof subsystem);
  return subsystem;
}

// This program's own console, if it has one, is set aside: a double-click comes from a program
// with none, and a command prompt has one of its own, made here anew.
class Console {
public:
  Console() { FreeConsole(); }
  ~Console() { FreeConsole(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool Make() { return AllocConsole() != 0; }
  // Every line written to it so far.
  static std::string Text() {
    HANDLE output =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    GetConsoleScreenBufferInfo(output, &buffer);
    std::string text;
    for (SHORT row = 0; row <= buffer.dwCursorPosition.Y; ++row) {
      std::string line(static_cast<std::size_t>(buffer.dwSize.X), ' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterA(output, line.data(), buffer.dwSize.X, COORD{0, row}, &read);
      text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    CloseHandle(output);
    return text;
  }
};

TEST(TourProgram, IsOfTheWindowsSubsystem) {
  EXPECT_EQ(SubsystemOf(Tour()), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// A program of the console subsystem started so would have a console made for it, and a
// window with it.
TEST(TourProgram, StartedAsADoubleClickStartsItOpensNoConsole) {
  const Console none;
  TourRun tour(Tour(), "", TourRun::Start::AsADoubleClick);
  ASSERT_TRUE(tour.Started());
  const DWORD testerId = tour.WaitForChild("LumivarTester.exe");
  const DWORD monitorId = tour.WaitForChild("LumivarMonitor.exe");
  ASSERT_NE(testerId, 0u);
  ASSERT_NE(monitorId, 0u);
  {
    const TesterProcess tester(testerId);
    const MonitorProcess monitor(monitorId);
    ASSERT_NE(tester.Window(), nullptr);
    EXPECT_FALSE(AttachConsole(tour.Id())) << "the tour has a console";
    FreeConsole();
  }
  EXPECT_EQ(tour.WaitForExitCode(), 0u);
}

TEST(TourProgram, SaysWhatItSaysInTheConsoleOfTheCommandPromptItWasStartedFrom) {
  Console prompt;
  ASSERT_TRUE(prompt.Make());
  TourRun tour(Tour(), "--unknown", TourRun::Start::FromACommandPrompt);
  ASSERT_TRUE(tour.Started());
  EXPECT_EQ(tour.WaitForExitCode(), 2u);
  EXPECT_NE(Console::Text().find(kUsage), std::string::npos) << Console::Text();
}

TEST(TourProgram, SaysWhatItSaysWhereAScriptSendsIt) {
  TourRun tour(Tour(), "--unknown", TourRun::Start::ByAScript);
  ASSERT_TRUE(tour.Started());
  EXPECT_EQ(tour.WaitForExitCode(), 2u);
  EXPECT_EQ(tour.Said(), std::string(kUsage) + "\n");
}

} // namespace
