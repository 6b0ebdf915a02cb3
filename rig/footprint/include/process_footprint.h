// What this process holds, for the Windows tests that must show a run left nothing behind:
// its handles by object type, its threads, its reserved address space and the bytes in use on
// its heaps. A test reads the footprint before, does its work, cleans up, and checks that the
// footprint came back.
//
// Every count is read from the system, not from the process's own bookkeeping. The handles
// are found by asking the system about each of the process's handle values in turn, up to
// the first 256 free values in a row, with NtQueryObject; a reading takes 10 to 30 ms. Two
// other ways to count are left alone on purpose: the count of GetProcessHandleCount, always 0
// under Wine whatever the process holds, and the system's list of every process's handles,
// which Wine's server can crash listing.
//
// The address space grows in whole steps of about 2 MB, so a small leak a cycle hides in it
// for hundreds of cycles; the heap count sees every byte the C runtime's malloc, operator new
// or HeapAlloc hands out and nobody gives back. It counts the test's own records too (the
// boxes a robot has seen, frames read): read it where the test holds as many of them as it
// did at the first reading.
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
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace lumivar::footprint {

// The footprint's own records (its counts by type, and a slack's) live on a heap of their
// own that the heap count leaves out: otherwise a reading taken while the test holds an
// earlier one would count the earlier one's records as grown.
void* AllocateRecord(std::size_t bytes);
void FreeRecord(void* record) noexcept;

template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  // The containers make their nodes' allocator from this one.
  template <class U>
  explicit RecordAllocator(const RecordAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateRecord(count * sizeof(T))); }
  void deallocate(T* record, std::size_t /*count*/) noexcept { FreeRecord(record); }
  friend bool operator==(const RecordAllocator& /*a*/, const RecordAllocator& /*b*/) {
    return true;
  }
  friend bool operator!=(const RecordAllocator& /*a*/, const RecordAllocator& /*b*/) {
    return false;
  }
};

using TypeName = std::basic_string<char, std::char_traits<char>, RecordAllocator<char>>;
// Handles by the system's name of the object type ("Event", "Thread", "Key", ...), or
// "unnamed type" for a handle whose type the system would not name.
using HandleCounts =
    std::map<TypeName, int, std::less<>, RecordAllocator<std::pair<const TypeName, int>>>;

struct Footprint {
  HandleCounts handlesByType;
  int threads = 0;
  // Every region of the address space that is not free: reserved or committed.
  std::uint64_t reservedBytes = 0;
  // What the blocks in use hold, over every heap of the process (the C runtime's among them),
  // the footprint's own records left out.
  std::uint64_t heapBytes = 0;

  // Reads the footprint now; the handles the reading opens itself are not in it. Throws
  // std::runtime_error when the handles, the thread list or a heap cannot be read, so that a
  // check never passes on counts that were never taken.
  static Footprint Now();
  // The reading with the least heap in use of `readings` taken 20 ms apart. Other threads'
  // passing allocations only ever add to a reading (a box robot looking at the windows holds
  // 512 bytes, 1 KB on 64-bit, for a moment), so the least is the one without them: a
  // `before` to compare a small leak against.
  static Footprint Quietest(int readings = 10);
  int Handles() const;
  int HandlesOfType(const char* type) const;
};

// How much a footprint may grow and still count as come back. Threads never may, and a type
// of handle that `handles` does not name may not grow either.
struct Slack {
  HandleCounts handles;          // by type, as many more as each may have
  std::uint64_t addressSpace = 0; // bytes more
  std::uint64_t heap = 0;        // bytes more in use
};

// What in `after` has grown past `slack` from `before`, e.g. "Event +1 (slack 0), heap
// +102400 bytes (slack 65536)"; empty when nothing has. Only growth counts: a type with fewer
// handles does not make up for another with more.
std::string PastSlack(const Footprint& before, const Footprint& after, const Slack& slack);
bool WithinSlack(const Footprint& before, const Footprint& after, const Slack& slack);

// One line of both footprints' figures, for test output and failure messages, e.g.
// "Event 12 -> 13, Thread 2 -> 2, threads 4 -> 4, address space 123.4 MB -> 123.5 MB
// (+100 KB), heap 812.5 KB -> 813.5 KB (+1024 bytes)".
std::string Describe(const Footprint& before, const Footprint& after);

// Reads the footprint every 20 ms or so until it is within `slack` of `before` or `timeout`
// has passed: a thread that has ended leaves the thread list, and its stack the address
// space, a moment later. Leaves the last reading in `after`.
bool WaitUntilWithinSlack(const Footprint& before, const Slack& slack, Footprint& after,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace lumivar::footprint

#endif
