// The tester's window at start: its controls' places, sizes, kinds, texts and settings at
// 96 dpi, its border and caption, its resources, and no library loaded yet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "call_record.h"
#include "test_folders.h"
#include "tester_process.h"

namespace {

// Pixels at 96 dpi, inside the client area.
struct ExpectedControl {
  const char* name;
  const char* className;
  const char* text;
  // The RECT serves as four plain numbers here: right holds the width and bottom the height, not
  // edges. PlaceInClientArea returns the same form, so the two can be compared, but neither may go
  // to a Windows call that expects edges.
  RECT place; // left, top, width, height
};

ExpectedControl Button(const char* name, const char* text, LONG left, LONG top, LONG width) {
  return {name, "Button", text, {left, top, width, 25}};
}
ExpectedControl TextBox(const char* name, const char* text, LONG left, LONG top) {
  return {name, "Edit", text, {left, top, 33, 25}};
}
// Sliders stand 24 pixels apart, counted from slider 0 at 160, so slider 12 starts at 160 + 24 *
// 12 = 448 and ends at 465, inside the client width of 478. All share one name, so a failure's
// trace tells them apart by tab order.
ExpectedControl Slider(int index) {
  return {"DmxSlider", "ScrollBar", "", {160 + 24 * index, 32, 17, 145}};
}

// In tab order.
const ExpectedControl kExpected[tab::kControlCount] = {
    Button("cmdLumivar", "Lumivar", 8, 16, 81),
    Button("cmdCloseDmx", "CloseDmx", 8, 56, 81),
    Button("cmdSetDmxRate", "SetDmxRate", 8, 104, 81),
    TextBox("txtRate", "30", 112, 104),
    Button("cmdSetStartCode", "SetStartCode", 8, 152, 81),
    TextBox("txtStartCode", "0", 112, 152),
    Button("cmdUpdateDmx", "Update Once", 344, 192, 121),
    Slider(1),
    Slider(2),
    Slider(3),
    Slider(4),
    Slider(5),
    Slider(6),
    Slider(7),
    Slider(8),
    Slider(9),
    Slider(10),
    Slider(11),
    Slider(12),
    Slider(0),
    Button("cmdEnableTimer", "Enable AutoSend", 96, 192, 105),
    Button("cmdDisableTimer", "Disable AutoSend", 208, 192, 105),
};

// A control's class without the version prefix that the themed controls may give it.
std::string BaseClassName(HWND window) {
  // Zeroed so that a failed call leaves an empty string, which then fails the comparison instead
  // of reading stray bytes.
  char name[128] = {};
  GetClassNameA(window, name, sizeof name);
  const std::string full = name;
  // Keeps what follows the first '!': "prefix!Button" gives "Button", while "Edit", having no '!',
  // is kept whole.
  return full.substr(full.find('!') == std::string::npos ? 0 : full.find('!') + 1);
}

RECT PlaceInClientArea(HWND control, HWND window) {
  RECT rect;
  GetWindowRect(control, &rect);
  // GetWindowRect gives screen coordinates, and a null source window means the screen. The RECT is
  // passed as its two corner points, hence the count of 2; with 1 only the top left corner would
  // be converted.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// RECT has no equality operator, so places are compared as text, which also reads well in a
// failure: the Lumivar button gives "8,16 81x25".
std::string Describe(const RECT& place) {
  return std::to_string(place.left) + "," + std::to_string(place.top) + " " +
         std::to_string(place.right) + "x" + std::to_string(place.bottom);
}

class TesterWindowTest : public ::testing::Test {
protected:
  CallRecord record;
  TesterProcess tester{TestFolder("recording")};
};

TEST_F(TesterWindowTest, EveryControlInItsPlaceWithItsTextInTabOrder) {
  RECT client;
  GetClientRect(tester.Window(), &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(client.right, 478);
  EXPECT_EQ(client.bottom, 228);
  for (int tabOrder = 0; tabOrder < tab::kControlCount; ++tabOrder) {
    const ExpectedControl& expected = kExpected[tabOrder];
    SCOPED_TRACE(std::string(expected.name) + " at tab order " + std::to_string(tabOrder));
    HWND control = tester.Control(tabOrder);
    // Stops the test here, since the checks below need a window to ask.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(BaseClassName(control), expected.className);
    EXPECT_EQ(tester.Text(tabOrder), expected.text);
    EXPECT_EQ(Describe(PlaceInClientArea(control, tester.Window())), Describe(expected.place));
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
    EXPECT_NE(GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP, 0);
  }
  // Tab orders count from 0, so kControlCount is one past the last entry of the table.
  EXPECT_EQ(tester.Control(tab::kControlCount), nullptr) << "no controls beyond the table";
}

TEST_F(TesterWindowTest, TextBoxesAreSingleLineAndRightAligned) {
  for (int tabOrder : {tab::kRate, tab::kStartCode}) {
    const LONG style = GetWindowLongA(tester.Control(tabOrder), GWL_STYLE);
    EXPECT_NE(style & ES_RIGHT, 0) << "tab order " << tabOrder;
    EXPECT_EQ(style & ES_MULTILINE, 0) << "tab order " << tabOrder;
  }
}

TEST_F(TesterWindowTest, SlidersAreVerticalFrom0To255StandingAt255) {
  for (int index = 0; index < 13; ++index) {
    // The index is the slider's own number, not its tab order: in the table slider 0 comes after
    // slider 12, so tab::Slider has to translate.
    HWND slider = tester.Control(tab::Slider(index));
    SCROLLINFO info{};
    // GetScrollInfo needs the structure's size set beforehand, and fills in only the fields that
    // fMask asks for.
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    ASSERT_TRUE(GetScrollInfo(slider, SB_CTL, &info)) << "slider " << index;
    EXPECT_EQ(info.nMin, 0) << "slider " << index;
    EXPECT_EQ(info.nMax, 255) << "slider " << index;
    // Position 255 is the bottom end and stands for level 0, as the level sent is 255 minus the
    // position. That is why an update right after the start carries zeros only.
    EXPECT_EQ(info.nPos, 255) << "slider " << index;
    EXPECT_NE(GetWindowLongA(slider, GWL_STYLE) & SBS_VERT, 0) << "slider " << index;
  }
}

TEST_F(TesterWindowTest, FixedBorderAndACaptionNamingTheLibraryAndItsTester) {
  char caption[256] = {};
  GetWindowTextA(tester.Window(), caption, sizeof caption);
  EXPECT_THAT(caption,
              ::testing::AllOf(::testing::HasSubstr("Lumivar"), ::testing::HasSubstr("tester")));
  const LONG style = GetWindowLongA(tester.Window(), GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "no resizing border";
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(style & WS_CAPTION, 0);
}

TEST_F(TesterWindowTest, TheLibraryIsNotLoadedAtStart) {
  // Posted behind the window's start-up messages: once it is handled, start-up is over.
  tester.Move(3, SB_LINEUP, 254);
  EXPECT_EQ(record.Loads(), 0);
  EXPECT_TRUE(record.Calls().empty());
  EXPECT_TRUE(tester.Boxes().empty());
}

// The program carries an icon of its own and a manifest that asks for DPI awareness and the
// themed common controls.
TEST(TesterResourcesTest, IconAndManifest) {
  // Mapped as data only: none of the program's code runs, and its resources can still be found and
  // read.
  HMODULE program = LoadLibraryExA((TestFolder("recording") + "\\LumivarTester.exe").c_str(),
                                   nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  // Type 14 is RT_GROUP_ICON and type 24, below, is RT_MANIFEST; both resources are looked up
  // under the id 1.
  EXPECT_NE(FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr)
      << "an icon group";
  HRSRC manifest = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(program, manifest)));
  // A resource has no terminating zero, so the length must come from SizeofResource. The string is
  // a copy and does not depend on the module staying loaded.
  const std::string text(data, SizeofResource(program, manifest));
  // The tag is left open at its end so that it matches with or without attributes.
  EXPECT_THAT(text, ::testing::HasSubstr("<dpiAware"));
  EXPECT_THAT(text, ::testing::HasSubstr("Microsoft.Windows.Common-Controls"));
  FreeLibrary(program);
}

} // namespace
