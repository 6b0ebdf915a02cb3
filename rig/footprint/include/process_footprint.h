// What this process holds, for the Windows tests that must show a run left nothing behind:
// its handles by object type, its threads and its reserved address space. A test reads the
// footprint before, does its work, cleans up, and checks that the footprint came back.
//
// Every count is read from the system, not from the process's own bookkeeping. The handles
// are found by asking the system about each of the process's handle values in turn, up to
// the first 256 free values in a row, with NtQueryObject; a reading takes 10 to 30 ms. Two
// other ways to count are left alone on purpose: the count of GetProcessHandleCount, always 0
// under Wine whatever the process holds, and the system's list of every process's handles,
// which Wine's server can crash listing.
//
// Under this Wine the stack of the thread that ended last stays reserved (3 MB with the
// default stack size) until the next thread of the process ends and gives it back: read
// `before` once some thread has ended, or the first thread to end shows as a leak.
// TerminateThread keeps the stack for good (2 to 3 MB a thread), which the address space
// catches. GoogleTest's first failed expectation in a process starts a thread of its own
// (with a Thread, a Mutant and a Directory handle): after one failure, a later footprint
// check of the same test fails as well.
#ifndef LUMIVAR_PROCESS_FOOTPRINT_H
#define LUMIVAR_PROCESS_FOOTPRINT_H

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace lumivar::footprint {

struct Footprint {
  // By the system's name of the object type ("Event", "Thread", "Key", ...), or "unnamed
  // type" for a handle whose type the system would not name.
  std::map<std::string, int> handlesByType;
  int threads = 0;
  // Every region of the address space that is not free: reserved or committed.
  std::uint64_t reservedBytes = 0;

  // Reads the footprint now; the handles the reading opens itself are not in it. Throws
  // std::runtime_error when the handles or the thread list cannot be read, so that a check
  // never passes on counts that were never taken.
  static Footprint Now();
  int Handles() const;
};

// How much a footprint may grow and still count as come back. Threads never may.
struct Slack {
  int handles = 0;
  std::uint64_t bytes = 0;
};

// True when `after` has the threads of `before`, at most `slack.handles` more handles, and
// at most `slack.bytes` more address space. Only growth counts: a type with fewer handles
// does not make up for another with more.
bool WithinSlack(const Footprint& before, const Footprint& after, Slack slack);

// One line of both footprints' figures, for test output and failure messages, e.g.
// "Event 12 -> 13, Thread 2 -> 2, threads 4 -> 4, address space 123.4 MB -> 123.5 MB (+100 KB)".
std::string Describe(const Footprint& before, const Footprint& after);

// Reads the footprint every 20 ms or so until it is within `slack` of `before` or `timeout`
// has passed: a thread that has ended leaves the thread list, and its stack the address
// space, a moment later. Leaves the last reading in `after`.
bool WaitUntilWithinSlack(const Footprint& before, Slack slack, Footprint& after,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace lumivar::footprint

#endif
