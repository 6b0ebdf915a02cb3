// The part of the printout that says what the line carried, and the faults found in it.
#ifndef LUMIVAR_TOUR_LINE_REPORT_H
#define LUMIVAR_TOUR_LINE_REPORT_H

#include <set>
#include <vector>

#include "line_watch.h"

struct PauseRate {
  int pauseMs;
  double framesPerSecond;
};

// What the tour did, and so what the line must show.
struct TourDid {
  std::vector<int> rampTops; // channel 1 first; the other channels stayed at 0
  std::set<int> startCodes;  // every start code set, 0 the library's own included
  std::vector<PauseRate> rates;
  bool closed = false; // CloseDmx was pressed and answered
};

// Prints the summary and notes a fault for each thing in it that must not be.
void ReportLine(const LineSummary& line, const TourDid& did);

#endif
