#include "layout.h"

namespace lumivar::tester {
namespace {

constexpr int kTwipsPerInch = 1440;

// The sliders stand side by side from index 0 at the left, one pitch apart.
constexpr int kFirstSliderLeft = 2400;
constexpr int kSliderPitch = 360;

// DmxSlider index `index`.
constexpr ControlLayout Slider(int index) {
  return {Role::Slider, "", {kFirstSliderLeft + kSliderPitch * index, 480, 255, 2175}, index};
}

constexpr ControlLayout Control(Role role, const char* text, TwipsRect place) {
  return {role, text, place, -1};
}

// Each row names its control as the program's design does. Slider 0 comes last but for the
// two auto-send buttons: sliders 1 to 12 follow "Update Once" in the tab order, and slider 0
// follows them.
constexpr std::array<ControlLayout, kControlCount> kControls = {
    Control(Role::Lumivar, "Lumivar", {120, 240, 1215, 375}),            // cmdLumivar
    Control(Role::CloseDmx, "CloseDmx", {120, 840, 1215, 375}),          // cmdCloseDmx
    Control(Role::SetDmxRate, "SetDmxRate", {120, 1560, 1215, 375}),     // cmdSetDmxRate
    Control(Role::RateBox, "30", {1680, 1560, 495, 375}),                // txtRate
    Control(Role::SetStartCode, "SetStartCode", {120, 2280, 1215, 375}), // cmdSetStartCode
    Control(Role::StartCodeBox, "0", {1680, 2280, 495, 375}),            // txtStartCode
    Control(Role::UpdateOnce, "Update Once", {5160, 2880, 1815, 375}),   // cmdUpdateDmx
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
    Control(Role::EnableAutoSend, "Enable AutoSend", {1440, 2880, 1575, 375}),   // cmdEnableTimer
    Control(Role::DisableAutoSend, "Disable AutoSend", {3120, 2880, 1575, 375}), // cmdDisableTimer
};

} // namespace

const std::array<ControlLayout, kControlCount>& ControlsInTabOrder() { return kControls; }

ControlKind KindOf(Role role) {
  switch (role) {
  case Role::RateBox:
  case Role::StartCodeBox:
    return ControlKind::TextBox;
  case Role::Slider:
    return ControlKind::Slider;
  default:
    return ControlKind::PushButton;
  }
}

int TwipsToPixels(int twips, int dotsPerInch) {
  return (twips * dotsPerInch + kTwipsPerInch / 2) / kTwipsPerInch;
}

} // namespace lumivar::tester
