// What the stand-in Lumivar.dll of the tester's tests records, in memory shared with the test.
// The test creates the block, puts its name in the environment variable below and starts the
// tester, which inherits the variable; the stand-in opens the block when the tester loads it
// and records each call in it, with the 512 bytes UpdateDmx is handed.
#ifndef LUMIVAR_TESTS_TESTER_RECORDED_CALLS_H
#define LUMIVAR_TESTS_TESTER_RECORDED_CALLS_H

#include <atomic>
#include <cstdint>

namespace recorded {

inline constexpr const char* kBlockNameVariable = "LUMIVAR_TESTER_RECORD";

enum class Export : std::uint32_t { Lumivar, CloseDmx, UpdateDmx, SetDmxRate, SetStartCode };

constexpr std::uint32_t kFrameBytes = 512;
constexpr std::uint32_t kCallsKept = 4096;

struct Call {
  Export called;
  std::int32_t argument;           // the setters' argument, else 0
  std::uint8_t frame[kFrameBytes]; // UpdateDmx's frame, else zeros
};

// Both processes touch the counters at once; the tester's window thread is the only writer of
// the calls, and publishes each one by counting it.
static_assert(std::atomic<std::int32_t>::is_always_lock_free, "usable across processes");

struct Block {
  std::atomic<std::int32_t> loads;    // times the stand-in was loaded
  std::atomic<std::int32_t> recorded; // calls[0 .. recorded - 1] are complete (up to kCallsKept)
  // While the test keeps this at 1, Lumivar, CloseDmx and the setters run the messages of the
  // calling thread, as a message box of the real library does, instead of returning.
  std::atomic<std::int32_t> holdInCalls;
  Call calls[kCallsKept];
};

} // namespace recorded

#endif
