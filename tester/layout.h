// The tester window's controls as data: what each one is, its caption or initial text, its
// place in twips inside the client area, and its tab order. Platform-neutral.
#ifndef LUMIVAR_TESTER_LAYOUT_H
#define LUMIVAR_TESTER_LAYOUT_H

#include <array>
#include <cstddef>

namespace lumivar::tester {

// What a control is for; the kind of control follows from it.
enum class Role {
  Lumivar,         // push button: calls Lumivar
  CloseDmx,        // push button: calls CloseDmx
  SetDmxRate,      // push button: calls SetDmxRate with the number in RateBox
  RateBox,         // text box
  SetStartCode,    // push button: calls SetStartCode with the number in StartCodeBox
  StartCodeBox,    // text box
  UpdateOnce,      // push button: one send step
  Slider,          // vertical scroll bar of the DmxSlider group
  EnableAutoSend,  // push button
  DisableAutoSend, // push button
};

enum class ControlKind { PushButton, TextBox, Slider };

// 1440 twips make an inch.
struct TwipsRect {
  int left;
  int top;
  int width;
  int height;
};

struct ControlLayout {
  Role role;
  const char* text; // caption or initial text, exactly as shown; empty for a slider
  TwipsRect place;  // inside the client area
  int sliderIndex;  // 0 to 12 for a slider (its DmxData index), -1 for any other control
};

constexpr int kSliderCount = 13;
// Sliders run from position 0 (top, level 255) to this one (bottom, level 0).
constexpr int kSliderLastPosition = 255;
constexpr std::size_t kControlCount = 22;

constexpr int kClientWidthTwips = 7170;
constexpr int kClientHeightTwips = 3420;

// Every control, in tab order: a control's tab order is its index here.
const std::array<ControlLayout, kControlCount>& ControlsInTabOrder();

ControlKind KindOf(Role role);

// Twips (0 or more) to pixels at `dotsPerInch`, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dotsPerInch);

} // namespace lumivar::tester

#endif
