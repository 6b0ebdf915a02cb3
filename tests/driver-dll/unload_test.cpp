// Unloading the library while it sends, with FreeLibrary (process_end_test.cpp has the
// process's end); and the virtual driver's own loads and unloads.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dll_fixture.h"
#include "footprint_check.h"

namespace {

struct UnloadCase {
  const char* name;
  std::int32_t dmxRate;
  bool firstFrameOut; // wait until the first frame's slots have gone out
  bool questionOpen;  // the sender is in its reconnect question
};

void PrintTo(const UnloadCase& c, std::ostream* out) { *out << c.name; }

// Without the fixture's own load of FTD2XX.DLL, so that the test sees the library give its
// load back, and the virtual driver unload with it. What the process holds comes back whole:
// the library's and the virtual driver's handles, threads and address space.
class DllUnloadTest : public ::testing::TestWithParam<UnloadCase> {};

TEST_P(DllUnloadTest, FreeLibraryStopsClosesAndReleasesTheDriver) {
  const UnloadCase c = GetParam();
  std::optional<BoxRobot> robot(std::in_place, std::vector<Answer>{}, Answer::Ok);
  LumivarDll dll;
  const ImportsHeld imports(dll.Module());
  OpenCloseAndReload(dll, *robot);
  ASSERT_EQ(GetModuleHandleA("FTD2XX.DLL"), nullptr) << "the reload released the driver";
  const lumivar::footprint::Footprint before = ReadWithTheLibraryUnloaded(dll, robot);
  {
    virtual_interface::Client device;
    ASSERT_TRUE(device.Reset());
    dll.SetDmxRate(c.dmxRate);
    ASSERT_EQ(dll.Lumivar(), 1);
    if (c.firstFrameOut) {
      ASSERT_TRUE(WaitFor([&] {
        const auto first = device.ReadFrame(0);
        return first && first->slotCount == 512;
      }));
    }
    if (c.questionOpen) {
      const std::size_t shown = robot->Boxes().size();
      UnplugBetweenFrames(device);
      ASSERT_TRUE(robot->WaitForBoxes(shown + 3)); // two write errors, then the question
    }
  }
  const std::size_t closedBox = robot->Boxes().size();
  dll.Unload();
  ASSERT_TRUE(robot->WaitForBoxes(closedBox + 1));
  const lumivar::boxrobot::BoxRecord closed = robot->Box(closedBox);
  EXPECT_EQ(closed.title + " / " + closed.text, expected::kClosed)
      << lumivar::boxrobot::Describe(robot->Boxes());
  if (c.questionOpen) {
    EXPECT_EQ(robot->Box(closedBox - 1).outcome, Outcome::Vanished);
  }
  EXPECT_EQ(GetModuleHandleA("FTD2XX.DLL"), nullptr) << "the driver was released";
  EXPECT_TRUE(robot->WaitUntilNoneOpen());
  ExpectBackWithTheLibraryUnloaded(dll, robot, before);
}

INSTANTIATE_TEST_SUITE_P(Places, DllUnloadTest,
                         ::testing::Values(UnloadCase{"RightAfterOpening", 30, false, false},
                                           UnloadCase{"Sending", 0, true, false},
                                           UnloadCase{"InALongPause", 100000, true, false},
                                           UnloadCase{"InTheQuestion", 30, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The virtual FTD2XX.DLL by itself, loaded, its device opened, put through one break and
// closed (which publishes to watchers), and unloaded, again and again: each unload gives back
// everything its load made, the model, the shared blocks and their mappings, and with the
// line capture asked for, the capture's block, its sink and its file; and leaves no runtime
// of its own behind: not one handle in a hundred cycles.
struct VirtualUnloadCase {
  const char* name;
  bool capture; // LUMIVAR_VIRTUAL_CAPTURE names a file
};

void PrintTo(const VirtualUnloadCase& c, std::ostream* out) { *out << c.name; }

// The line capture asked for, into a file of the test's own, for as long as this lives.
// _putenv changes the C runtime's environment, which the virtual interface reads, and the
// process's.
class CaptureAsked {
public:
  CaptureAsked() {
    char folder[MAX_PATH];
    EXPECT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    path_ = std::string(folder) + "lumivar-unload-" + std::to_string(GetCurrentProcessId()) +
            ".capture";
    EXPECT_EQ(_putenv(("LUMIVAR_VIRTUAL_CAPTURE=" + path_).c_str()), 0);
  }
  ~CaptureAsked() {
    _putenv("LUMIVAR_VIRTUAL_CAPTURE=");
    DeleteFileA(path_.c_str());
  }
  CaptureAsked(const CaptureAsked&) = delete;
  CaptureAsked& operator=(const CaptureAsked&) = delete;

  // What the last unload left in the file.
  std::uint64_t BytesCaptured() const {
    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &file) == FALSE) {
      return 0;
    }
    return (std::uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow;
  }

private:
  std::string path_;
};

class VirtualInterfaceUnload : public ::testing::TestWithParam<VirtualUnloadCase> {};

TEST_P(VirtualInterfaceUnload, AHundredLoadOpenCloseUnloadCyclesLeaveNothing) {
  std::optional<CaptureAsked> capture;
  if (GetParam().capture) {
    capture.emplace();
  }
  const auto cycle = [] {
    virtual_interface::Client device;
    const virtual_interface::DriverEntryPoints& driver = device.Driver();
    d2xx::Handle handle = nullptr;
    ASSERT_EQ(driver.FT_Open(0, &handle), d2xx::kOk);
    ASSERT_EQ(driver.FT_SetBreakOn(handle), d2xx::kOk); // where a capture begins
    ASSERT_EQ(driver.FT_SetBreakOff(handle), d2xx::kOk);
    ASSERT_EQ(driver.FT_Close(handle), d2xx::kOk);
  };
  cycle(); // what Wine sets up at a DLL's first load is then in `before`
  ASSERT_EQ(GetModuleHandleA("FTD2XX.DLL"), nullptr) << "nothing else holds the driver";
  if (capture) {
    ASSERT_GT(capture->BytesCaptured(), 0u) << "the line capture is not on";
  }
  const lumivar::footprint::Footprint before = lumivar::footprint::Footprint::Now();
  for (int i = 0; i < 100 && !HasFatalFailure(); ++i) {
    cycle();
  }
  ExpectFootprintBackTo(before, kStopSlack);
}

INSTANTIATE_TEST_SUITE_P(Captures, VirtualInterfaceUnload,
                         ::testing::Values(VirtualUnloadCase{"WithoutCapture", false},
                                           VirtualUnloadCase{"WithTheLineCapture", true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
