// LumivarTour.exe: with no argument, as when a person double-clicks it, the tester and the
// monitor side by side for that person (by_hand.h); with --scripted the scripted tour
// (scripted_tour.h).
//
// It is a program of the Windows subsystem, so that a double-click opens no console window
// beside the tester and the monitor. What it says goes to the standard output it was handed,
// a file or a pipe a script sends it to, or else to the console of the program that started
// it, such as a command prompt (tour_output.h).
#include <string>

#include "by_hand.h"
#include "drive_problems.h"
#include "scripted_tour.h"
#include "tour_output.h"

int main(int argc, char** argv) {
  SayWhereStarted();
  drive::SetProblemHandler(&NoteFault);
  if (argc == 1) {
    return RunByHand();
  }
  if (argc == 2 && std::string(argv[1]) == "--scripted") {
    return RunScriptedTour() ? 0 : 1;
  }
  Say("usage: LumivarTour.exe [--scripted]");
  return 2;
}
