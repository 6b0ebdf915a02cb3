// What the tour says as it goes, and the faults it meets on the way: its own findings and
// the problems the drivers of the tester and the monitor report (drive_problems.h).
#ifndef LUMIVAR_TOUR_TOUR_OUTPUT_H
#define LUMIVAR_TOUR_TOUR_OUTPUT_H

#include <string>

// One line of the printout, written out at once so that a person sees the tour go on.
void Say(const std::string& line);
// A line that says what went wrong; the tour then ends badly.
void NoteFault(const std::string& fault);
int FaultCount();

#endif
