/*
 * Prints a LineSummary section by section and holds it against what the tour recorded doing.
 * ReportLine runs the sections in printed order; each writes what was observed with Say, and those
 * that find a contradiction call NoteFault. Nothing is returned: the outcome lives in the fault
 * count kept by the output functions.
 */
#include "line_report.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "readout_texts.h"
#include "tour_output.h"

namespace {

using lumivar::monitor::LineText;
using lumivar::monitor::MicrosecondsText;

// A channel's levels seen, each once, lowest first: a ramp shows its steps.
std::string LevelsText(const std::set<int>& levels) {
  std::string text = std::to_string(levels.size()) + (levels.size() == 1 ? " level:" : " levels:");
  for (int level : levels) {
    text += " " + std::to_string(level);
  }
  return text;
}

void ReportFrames(const LineSummary& line) {
  Say("  frames: " + std::to_string(line.framesTotal) + " sent, " +
      std::to_string(line.framesLookedAt) + " looked at, " +
      std::to_string(line.framesNotOf512Slots) + " of them not of 512 slots");
  if (line.framesLookedAt == 0) {
    NoteFault("no frame went out");
  }
  if (line.framesNotOf512Slots != 0) {
    NoteFault("frames of another length than 512 slots went out");
  }
  // Empty until the watch has taken a first copy, so without one there are no settings to print.
  if (line.line) {
    Say("  line: " + LineText(*line.line) + "; shortest break " +
        MicrosecondsText(line.shortestBreakNs) + ", shortest mark after break " +
        MicrosecondsText(line.shortestMarkAfterBreakNs));
  }
}

// Checks both ways: a code seen but not set is a fault, and so is one set but not seen. Faults of
// the first kind print above the start codes line, which is said only after the loop has built it.
void ReportStartCodes(const LineSummary& line, const std::set<int>& set) {
  std::string text = "  start codes:";
  for (const auto& [code, frames] : line.framesByStartCode) {
    text += (code == line.framesByStartCode.begin()->first ? " " : ", ") + std::to_string(code) +
            " in " + std::to_string(frames) + " frames";
    if (set.count(code) == 0) {
      NoteFault("start code " + std::to_string(code) + " went out, and was never set");
    }
  }
  Say(text);
  for (int code : set) {
    if (line.framesByStartCode.count(code) == 0) {
      NoteFault("no frame with start code " + std::to_string(code));
    }
  }
}

void ReportRates(const std::vector<PauseRate>& rates) {
  for (const PauseRate& rate : rates) {
    char text[96];
    std::snprintf(text, sizeof text, "  %.1f frames/s with a pause of %d ms", rate.framesPerSecond,
                  rate.pauseMs);
    Say(text);
  }
}

// Each entry of rampTops indexes levelsSeen, so there may be at most kTesterChannels of them.
void ReportLevels(const LineSummary& line, const std::vector<int>& rampTops) {
  for (std::size_t channel = 0; channel < rampTops.size(); ++channel) {
    const std::set<int>& levels = line.levelsSeen[channel];
    Say("  channel " + std::to_string(channel + 1) + ": " + LevelsText(levels));
    // The highest level seen must equal the top exactly: 0, 51 and 102 with a top of 255 give a
    // fault. The empty test comes first because rbegin of an empty set cannot be read.
    if (levels.empty() || *levels.rbegin() != rampTops[channel]) {
      NoteFault("channel " + std::to_string(channel + 1) + " never reached " +
                std::to_string(rampTops[channel]));
    }
  }
  // Slots after channel 13 have only this counter; the loop adds the unramped channels up to 13,
  // which must have shown 0 alone. With three tops those are channels 4 to 13.
  bool othersDark = line.framesWithSlotsBeyondTheTesters == 0;
  for (std::size_t channel = rampTops.size(); channel < line.levelsSeen.size(); ++channel) {
    othersDark = othersDark && line.levelsSeen[channel] == std::set<int>{0};
  }
  Say("  channels " + std::to_string(rampTops.size() + 1) +
      " to 512: " + (othersDark ? "0 throughout" : "lit, never touched"));
  if (!othersDark) {
    NoteFault("channels that were never touched carried levels");
  }
}

void ReportWhatMustNeverHappen(const LineSummary& line, bool closed) {
  Say("  calls on a closed handle: " + std::to_string(line.callsOnClosedHandle) +
      ", overlapping calls: " + std::to_string(line.overlappingCalls));
  if (line.callsOnClosedHandle != 0 || line.overlappingCalls != 0) {
    NoteFault("the driver was called in a way it must never be");
  }
  if (closed) {
    Say(std::string("  after CloseDmx the device is ") + (line.deviceOpen ? "open" : "closed"));
    if (line.deviceOpen) {
      NoteFault("the device stayed open after CloseDmx");
    }
  }
}

} // namespace

void ReportLine(const LineSummary& line, const TourDid& did) {
  Say("== What the line carried");
  ReportFrames(line);
  ReportStartCodes(line, did.startCodes);
  ReportRates(did.rates);
  ReportLevels(line, did.rampTops);
  ReportWhatMustNeverHappen(line, did.closed);
}
