// The steps of the core fuzzer, their arguments and how they decode from a fuzz input.
//
// An input is a sequence of steps, at most kMaxSteps; each step is one byte choosing its kind
// (the byte modulo 16, shared out by the table of step kinds in core_fuzzer.cpp), followed by
// the bytes of its arguments, read with the ByteReader:
//
//   kind    step            arguments
//   0       Lumivar         -
//   1       CloseDmx        -
//   2       UpdateDmx       pattern Below(4): 0 null pointer, 1 all one value (Byte), 2 a ramp
//                           (Byte start, Byte step), 3 pseudo-random (Uint32 seed)
//   3       SetDmxRate      Below(8): 0, 30, -1, INT32_MIN, INT32_MAX, 1000, Int32, -Byte
//   4       SetStartCode    Below(4): Byte, Int32, 256 + Byte, -1 - Byte
//   5       Reload          - (the library is unloaded, as at process end, and loaded again)
//   6       Fail            entry point Below(11) (in the order of d2xx.h), count Below(8)
//                           (7: every call from then on), calls that succeed first Below(4)
//   7       Unplug          -
//   8       PlugBack        -
//   9       DriverModule    Below(4): 0 and 3 present, 1 absent, 2 lacking entry point
//                           Below(11)
//   10      ThreadStart     Below(4): 0 threads cannot start, else they can
//   11-13   SenderTurn      answer Below(4): 0 Yes, 1 No, 2 OK, 3 any code (Byte)
//   14      StopInCall      call Below(12), then Below(3): 0 CloseDmx, 1 Lumivar, 2 Reload
//   15      Burst           writers Below(4), updates each 1 + Below(32), passes 1 + Below(8),
//                           setters Below(4) each (Flag: start code, else rate; Byte value),
//                           end Below(4): 0 wait for the passes, 1 CloseDmx, 2 Lumivar,
//                           3 Reload
//
// A sender turn moves the sender on from where it waits: from its start or its pause it runs
// one pass (break, start code, slots, then the next pause); in one of its boxes, the answer
// dismisses the box and the sender goes on to its next box or pause. A stop in a call is a
// sender turn (boxes answered OK) in whose call number `call` (from 0) the host's CloseDmx,
// Lumivar or unload arrives, so that its stop meets the sender in the middle of that driver
// call; when the turn makes fewer calls, the host's call comes after it. A burst is the one step
// with real concurrency: host threads hand over frames while the sender runs passes of its own
// (when it waits to make one on an open interface) and the fuzzer's thread calls setters and
// then the end.
#ifndef LUMIVAR_FUZZ_CORE_STEPS_H
#define LUMIVAR_FUZZ_CORE_STEPS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"

namespace fuzz {

constexpr std::size_t kMaxSteps = 128;
constexpr std::size_t kSlots = 512;
using Frame = std::array<std::uint8_t, kSlots>;

// What the host calls for a stop in a call.
enum class Stopper { CloseDmx, Lumivar, Reload };

struct Setter {
  bool startCode; // else the rate
  std::int32_t value;
};

struct Burst {
  enum class End { WaitForPasses, CloseDmx, Lumivar, Reload };
  int writers = 0;
  int updates = 0; // per writer
  int passes = 0;  // of the sender, when it runs
  std::vector<Setter> setters;
  End end = End::WaitForPasses;
};

struct StepKind; // the row of the table of step kinds that a step is of

struct Step {
  const StepKind* kind = nullptr;
  std::int32_t value = 0; // SetDmxRate and SetStartCode: the argument; SenderTurn: the answer
  int call = 0;           // StopInCall: the call of the turn in which the stop arrives
  Stopper stopper = Stopper::CloseDmx; // StopInCall
  std::optional<Frame> frame;          // UpdateDmx: the frame handed over; none for a null pointer
  std::string entryPoint; // Fail: the entry point; DriverModule: the one it lacks, if any
  int count = 0;          // Fail: calls that fail (negative: all)
  int succeedFirst = 0;   // Fail: calls that succeed before
  bool flag = false;      // DriverModule: present; ThreadStart: threads can start
  Burst burst;
};

// The arguments of each kind, read from the input.
std::string DecodeEntryPoint(ByteReader& input); // one of the 11, in the order of d2xx.h
std::optional<Frame> DecodeFrame(ByteReader& input);
std::int32_t DecodeRate(ByteReader& input);
std::int32_t DecodeStartCode(ByteReader& input);
int DecodeAnswer(ByteReader& input);
Burst DecodeBurst(ByteReader& input);

// Arguments in words, for the report of a finding.
std::string DescribeFrame(const std::optional<Frame>& frame);
std::string DescribeBurst(const Burst& burst);
const char* StopperName(Stopper stopper);

// Which frame of which burst: the run's bursts are numbered from 1, so that no burst hands
// over a frame that an earlier one did.
struct BurstFrameId {
  int burst = 0;
  int writer = 0;
  int sequence = 0;
};

// The frame that writer `id.writer` hands over as its `id.sequence`th in burst `id.burst`: a
// header naming the three, then bytes made from them, so that a frame made of parts of two is
// always told apart.
Frame BurstFrame(const BurstFrameId& id);
// Whether `frame` is one that BurstFrame makes; which one if so.
bool ReadBurstFrame(const Frame& frame, BurstFrameId& id);

} // namespace fuzz

#endif
