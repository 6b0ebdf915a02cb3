// Every step waits for its effect on the line (a frame with the new levels, the new start
// code) before the next one, so a level or a start code that never arrives is named as such,
// not lost in a summary at the end.
#include "scripted_tour.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include "line_report.h"
#include "line_watch.h"
#include "messages.h"
#include "monitor_process.h"
#include "side_by_side.h"
#include "tester_process.h"
#include "tour_output.h"

namespace {

namespace messages = lumivar::messages;
using lumivar::monitor::Readout;

struct ExpectedBox {
  std::string title;
  std::string text;
};

// Channels 1 to 3 are ramped up, to these levels, in this many drags.
const std::vector<int> kRampTops = {255, 170, 85};
constexpr int kRampSteps = 5;
// A start code other than 0 that the monitor shows as such, and a pause shorter than the
// library's 30 ms, so that the frame rate rises.
constexpr int kStartCode = 85;
constexpr int kDefaultPause = 30;
constexpr int kShortPause = 10;
constexpr std::chrono::milliseconds kRateSpan{1500};

// A box as the printout shows it: "title: text", the text's line breaks made blanks.
std::string Quoted(const std::string& title, const std::string& text) {
  std::string line = "\"" + title + ": ";
  for (char c : text) {
    if (c != '\r') {
      line += c;
    } else if (line.back() != ' ') {
      line += ' ';
    }
  }
  return line + "\"";
}

int Level(std::size_t channel, int step) { return kRampTops[channel] * step / kRampSteps; }

class Tour {
public:
  Tour() : monitor_("--pid " + std::to_string(tester_.Id())), line_(tester_.Id()) {
    did_.rampTops = kRampTops;
    did_.startCodes = {0, kStartCode};
  }

  bool WindowsOpen() const { return tester_.Window() != nullptr && monitor_.Window() != nullptr; }
  const std::vector<std::string>& Pictures() const { return pictures_; }

  void Run() {
    PlaceSideBySide(tester_.Window(), monitor_.Window());
    Say("  the tester (process " + std::to_string(tester_.Id()) +
        ") and the monitor watching it, side by side");
    if (!Open()) {
      return;
    }
    Press(tab::kEnableAutoSend, "Enable AutoSend", {});
    Ramp();
    SetStartCode();
    SetPause();
    TakePictures();
    Press(tab::kDisableAutoSend, "Disable AutoSend", {});
    did_.closed = Press(tab::kCloseDmx, "CloseDmx", {{messages::kInfo, messages::kClosed}});
    if (did_.closed) {
      // The report tells whether the device closed, as of the look that saw it close.
      line_.WaitForDeviceClosed();
      SeeTheMonitorKeepTheLastFrame();
    }
    NoteStrayBoxes();
    ReportLine(line_.Summary(), did_);
  }

private:
  // Presses the button and answers the boxes it brings, which must be `expected`, in order.
  bool Press(int button, const std::string& name, const std::vector<ExpectedBox>& expected) {
    tester_.Click(button);
    std::string said = "  " + name;
    const char* separator = ": answered ";
    bool asExpected = true;
    for (const ExpectedBox& wanted : expected) {
      const std::optional<ProcessBox> box = tester_.WaitForBox();
      if (!box) {
        NoteFault(name + ": no box, where " + Quoted(wanted.title, wanted.text) + " was due");
        return false;
      }
      said += separator + Quoted(box->title, box->text);
      separator = ", ";
      if (box->title != wanted.title || box->text != wanted.text) {
        NoteFault(name + ": the box " + Quoted(box->title, box->text) + ", where " +
                  Quoted(wanted.title, wanted.text) + " was due");
        asExpected = false;
      }
      if (!tester_.AnswerOk(*box)) {
        NoteFault(name + ": the box " + Quoted(box->title, box->text) + " stays after OK");
        return false;
      }
    }
    Say(said);
    return asExpected;
  }

  // A box no step brought, such as a failed write's, that a person would have seen.
  void NoteStrayBoxes() {
    for (const ProcessBox& box : tester_.Boxes()) {
      NoteFault("a box no step brought: " + Quoted(box.title, box.text));
    }
  }

  bool Open() {
    const bool opened = Press(tab::kLumivar, "Lumivar",
                              {{messages::kDetectedTitle, messages::kBanner},
                               {messages::kInfo, messages::kReadyToStart}});
    if (opened && !line_.WaitForFrame([](const VirtualInterfaceFrame&) { return true; })) {
      NoteFault("the interface was opened, and no frame went out");
      return false;
    }
    return opened;
  }

  // Drags channels 1 to 3 up together, a step at a time, and waits for each step's levels on
  // the line: auto-send hands them over within 70 ms.
  void Ramp() {
    for (int step = 1; step <= kRampSteps; ++step) {
      for (std::size_t channel = 0; channel < kRampTops.size(); ++channel) {
        tester_.Drag(static_cast<int>(channel), 255 - Level(channel, step));
      }
      const bool arrived = line_.WaitForFrame([step](const VirtualInterfaceFrame& frame) {
        for (std::size_t channel = 0; channel < kRampTops.size(); ++channel) {
          if (frame.slots[channel] != Level(channel, step)) {
            return false;
          }
        }
        return true;
      });
      if (!arrived) {
        NoteFault("ramp step " + std::to_string(step) + ": its levels never reached the line");
      }
    }
    Say("  channels 1, 2 and 3 ramped up in " + std::to_string(kRampSteps) + " drags each, to " +
        std::to_string(kRampTops[0]) + ", " + std::to_string(kRampTops[1]) + " and " +
        std::to_string(kRampTops[2]));
  }

  void SetStartCode() {
    tester_.SetText(tab::kStartCode, std::to_string(kStartCode));
    Press(tab::kSetStartCode, "SetStartCode " + std::to_string(kStartCode),
          {{messages::kChangeStartCodeTitle, messages::kChangedTo + std::to_string(kStartCode)}});
    if (!line_.WaitForFrame(
            [](const VirtualInterfaceFrame& frame) { return frame.startCode == kStartCode; })) {
      NoteFault("no frame with start code " + std::to_string(kStartCode) + " went out");
    }
  }

  // The frame rate at the library's pause and at a shorter one, which must be higher.
  void SetPause() {
    std::vector<PauseRate>& rates = did_.rates;
    rates.push_back({kDefaultPause, line_.FramesPerSecondOver(kRateSpan)});
    tester_.SetText(tab::kRate, std::to_string(kShortPause));
    Press(tab::kSetDmxRate, "SetDmxRate " + std::to_string(kShortPause),
          {{messages::kChangeRateTitle, messages::kChangedTo + std::to_string(kShortPause)}});
    // The pause under way when the new one was set runs to its end first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rates.push_back({kShortPause, line_.FramesPerSecondOver(kRateSpan)});
    if (rates.back().framesPerSecond <= rates.front().framesPerSecond) {
      NoteFault("the frame rate did not rise with the shorter pause");
    }
  }

  // Both windows while frames go out: the monitor following channel 1, with a full second of
  // frames behind its rate.
  void TakePictures() {
    if (!monitor_.FollowChannel(0)) {
      NoteFault("the monitor does not follow channel 1 when its cell is clicked");
    }
    const bool rateShown = WaitFor(
        [&] { return std::strtod(monitor_.Text(Readout::FramesPerSecond).c_str(), nullptr) > 1; });
    if (!rateShown) {
      NoteFault("the monitor shows no frame rate while frames go out");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const std::string folder = ProgramFolder();
    for (const auto& [window, name] : {std::pair{tester_.Window(), "tour-tester.png"},
                                       std::pair{monitor_.Window(), "tour-monitor.png"}}) {
      const std::string path = folder + "\\" + name;
      if (SavePicture(PictureOf(window), path)) {
        pictures_.push_back(path);
      } else {
        NoteFault("cannot write " + path);
      }
    }
    Say("  pictures of both windows taken while frames go out");
  }

  // Once the tester has closed the interface, the monitor keeps the last levels that went out,
  // marked as the end of the tester's line.
  void SeeTheMonitorKeepTheLastFrame() {
    const std::string closed = "LumivarTester.exe closed the interface: last frame at ";
    const bool marked =
        WaitFor([&] { return monitor_.Text(Readout::Watch).rfind(closed, 0) == 0; });
    const std::string channel = monitor_.Text(Readout::Channel);
    if (!marked) {
      NoteFault("after CloseDmx the monitor says \"" + monitor_.Text(Readout::Watch) + "\"");
    } else if (channel != "Channel 1: 255 (100%)") {
      NoteFault("after CloseDmx the monitor shows \"" + channel + "\"");
    } else {
      Say("  the monitor keeps the last frame: \"" + monitor_.Text(Readout::Watch) + "\", \"" +
          channel + "\"");
    }
  }

  TesterProcess tester_{ProgramFolder()};
  MonitorProcess monitor_;
  LineWatch line_;
  TourDid did_;
  std::vector<std::string> pictures_;
};

} // namespace

bool RunScriptedTour() {
  Say("== The tour: the tester drives the virtual interface, the monitor watches its line");
  std::vector<std::string> pictures;
  {
    Tour tour;
    if (tour.WindowsOpen()) {
      tour.Run();
    }
    pictures = tour.Pictures();
  } // both windows closed, both programs ended
  Say("== Pictures");
  for (const std::string& picture : pictures) {
    Say("  " + picture);
  }
  const bool well = FaultCount() == 0;
  Say(well ? "The tour ended well."
           : "The tour went wrong: " + std::to_string(FaultCount()) +
                 " fault(s), each marked !! above.");
  return well;
}
