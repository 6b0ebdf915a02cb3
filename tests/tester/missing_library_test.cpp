// A library that cannot be used: none where the tester looks (but one in its current folder
// and on PATH, where it must not look), and one that lacks an entry. The tester tells it once
// in a box of its own, makes no call, and goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "call_record.h"
#include "test_folders.h"
#include "tester_process.h"

namespace {

using recorded::Export;

std::string SystemFolder(UINT(WINAPI* query)(LPSTR, UINT)) {
  char path[MAX_PATH];
  return {path, query(path, MAX_PATH)};
}

std::string NotLoadedText(const std::string& programFolder) {
  return "Lumivar.dll could not be loaded. It was looked for in these folders, in this order:\r\r" +
         programFolder + "\r" + SystemFolder(&GetSystemDirectoryA) + "\r" +
         SystemFolder(&GetWindowsDirectoryA) +
         "\r\rNo call reaches the library until it can be loaded from one of them.";
}

std::string EntryNotFoundText(const std::string& libraryPath, const std::string& entry) {
  return "Lumivar.dll has no entry " + entry + ".\r\rLoaded from:\r" + libraryPath + "\r\r" +
         entry + " is not called.";
}

// The recording stand-in is in the current folder and on PATH; the tester's folder has none.
class TesterWithoutLibraryTest : public ::testing::Test {
protected:
  static std::string PlantOnPath() {
    SetEnvironmentVariableA("PATH", (TestFolder("recording") + ";" + CurrentPath()).c_str());
    return TestFolder("recording");
  }
  static std::string CurrentPath() {
    char path[32767] = {};
    GetEnvironmentVariableA("PATH", path, sizeof path);
    return path;
  }

  CallRecord record;
  TesterProcess tester{TestFolder("alone"), PlantOnPath()};
};

TEST_F(TesterWithoutLibraryTest, ToldOnceWhereItLookedAndGoesOnWithoutCalling) {
  tester.Click(tab::kLumivar);
  const std::optional<ProcessBox> box = tester.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Lumivar tester");
  EXPECT_EQ(box->text, NotLoadedText(TestFolder("alone")));
  ASSERT_TRUE(tester.AnswerOk(*box));

  for (int button : {tab::kCloseDmx, tab::kSetDmxRate, tab::kSetStartCode, tab::kUpdateOnce,
                     tab::kLumivar, tab::kEnableAutoSend}) {
    tester.Click(button);
  }
  ASSERT_TRUE(WaitFor([&] { return !tester.Enabled(tab::kUpdateOnce); })) << "auto-send is on";
  std::this_thread::sleep_for(std::chrono::milliseconds(500)); // seven ticks' time
  EXPECT_TRUE(tester.Boxes().empty()) << "told once only";
  EXPECT_TRUE(tester.Running());
  EXPECT_FALSE(tester.Enabled(tab::kUpdateOnce)) << "auto-send stays on";
  EXPECT_EQ(record.Loads(), 0) << "not from the current folder, nor from PATH";
}

TEST(TesterWithIncompleteLibraryTest, ToldOnceOfTheMissingEntryTheOthersAreCalled) {
  CallRecord record;
  TesterProcess tester(TestFolder("incomplete"));
  tester.Click(tab::kSetStartCode);
  const std::optional<ProcessBox> box = tester.WaitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Lumivar tester");
  EXPECT_EQ(box->text,
            EntryNotFoundText(TestFolder("incomplete") + "\\Lumivar.dll", "SetStartCode"));
  ASSERT_TRUE(tester.AnswerOk(*box));

  tester.Click(tab::kSetStartCode);
  tester.Click(tab::kSetDmxRate);
  ASSERT_TRUE(record.WaitForCalls(1));
  EXPECT_TRUE(tester.Boxes().empty()) << "told once only";
  const std::vector<recorded::Call> calls = record.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].called, Export::SetDmxRate);
  EXPECT_EQ(calls[0].argument, 30);
}

} // namespace
