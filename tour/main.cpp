// LumivarTour.exe: with no argument the scripted tour (scripted_tour.h); with --by-hand the
// tester and the monitor side by side for a person (by_hand.h).
#include <string>

#include "by_hand.h"
#include "drive_problems.h"
#include "scripted_tour.h"
#include "tour_output.h"

int main(int argc, char** argv) {
  drive::SetProblemHandler(&NoteFault);
  const std::string mode = argc == 2 ? argv[1] : "";
  if (argc == 1) {
    return RunScriptedTour() ? 0 : 1;
  }
  if (mode == "--by-hand") {
    return RunByHand();
  }
  Say("usage: LumivarTour.exe [--by-hand]");
  return 2;
}
