// The platform's own wait, bare: waits of one length taken in each of the library's two ways
// of pausing (driver/win32/pause_clock.cpp), the same calls with the same arguments but
// nothing of the library around them, so that what the library's pause adds on top of the
// platform's can be told apart from what the platform does anyway.
#ifndef LUMIVAR_BENCH_BARE_WAIT_H
#define LUMIVAR_BENCH_BARE_WAIT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// The library's two ways of pausing.
enum class PausePath {
  kHighResolutionTimer, // armed relative to now, waited on beside the stop event
  kTimedWait,           // a timed wait on the stop event, the tick rate raised to 1 ms
};

PausePath OtherPath(PausePath path);
// "on the high-resolution timer", "in the timed wait", for the printed figures.
const char* PathName(PausePath path);

struct BareWaits {
  std::vector<double> latenessUs; // of each wait, in the order they were taken
  int threadPriority = 0;         // of the thread that took them, as the system reports it
};

// `count` waits of `milliseconds` on `path`, one after another on a thread of their own at
// thread priority `priority`, spaced as the sender's pauses are, by a frame's time. A wait's
// lateness is from just before it is armed (on the timer) or begun (the timed wait) to just
// after it returns, on QueryPerformanceCounter, less `milliseconds`. On the timed wait the
// thread raises the tick rate for as long as it runs, as the library's sender does on that
// path; on the timer it leaves the tick alone, as the sender does. Throws std::runtime_error
// when the system refuses the timer or the thread.
BareWaits TakeBareWaits(PausePath path, std::uint32_t milliseconds, std::size_t count,
                        int priority);

} // namespace bench

#endif
