// LumivarTour.exe: with no argument, as when a person double-clicks it, the tester and the
// monitor side by side for that person (by_hand.h); with --scripted the scripted tour
// (scripted_tour.h).
#include <string>

#include "by_hand.h"
#include "drive_problems.h"
#include "scripted_tour.h"
#include "tour_output.h"

int main(int argc, char** argv) {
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
