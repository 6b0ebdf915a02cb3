// What the tour says as it goes, and the faults it meets on the way: its own findings and
// the problems the drivers of the tester and the monitor report (drive_problems.h).
#ifndef LUMIVAR_TOUR_TOUR_OUTPUT_H
#define LUMIVAR_TOUR_TOUR_OUTPUT_H

#include <string>

// Sends the printout to the standard output this program was handed, if any, or else to the
// console of the program that started it, if that has one: a program of the Windows
// subsystem is given no console of its own. Called first.
void SayWhereStarted();
// One line of the printout, written out at once so that a person sees the tour go on.
void Say(const std::string& line);
// A line that says what went wrong; the tour then ends badly.
void NoteFault(const std::string& fault);
int FaultCount();

#endif
