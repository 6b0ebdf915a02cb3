/*
 * Starts the tester, then a monitor given the tester's process id, places their windows side by
 * side and waits for both to end. It also returns 1 if faults were counted.
 */
#include "by_hand.h"

#include "monitor_process.h"
#include "side_by_side.h"
#include "tester_process.h"
#include "tour_output.h"

int RunByHand() {
  TesterProcess tester(ProgramFolder());
  MonitorProcess monitor("--pid " + std::to_string(tester.Id()));
  if (tester.Window() == nullptr || monitor.Window() == nullptr) {
    return 1;
  }
  PlaceSideBySide(tester.Window(), monitor.Window());
  Say("== The tester, on the virtual interface, and the monitor watching its line.");
  Say("   Press \"Lumivar\" in the tester and answer its boxes; close both windows to end.");
  tester.WaitUntilEnded();
  monitor.WaitUntilEnded();
  return FaultCount() == 0 ? 0 : 1;
}
