// The tester and the monitor for a person at a desktop: both open side by side, the monitor
// watching the tester's line, and the person works by hand.
#ifndef LUMIVAR_TOUR_BY_HAND_H
#define LUMIVAR_TOUR_BY_HAND_H

// Returns once both windows have been closed; 0, or 1 if either did not open.
int RunByHand();

#endif
