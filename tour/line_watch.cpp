/*
 * Polls the published block on a background thread and folds each copy into one running summary.
 * Watch reads, Take copies the interface's own counters, and TakeFrame adds a complete frame not
 * counted before. The summary and the newest frame are shared with the calling threads, so both
 * sides reach them under mutex_.
 */
#include "line_watch.h"

#include <algorithm>

#include "publication_reader_win32.h"
#include "waiting.h"

namespace {

// A frame takes more than 22 ms on the line (513 slots of 44 µs), so a look every 2 ms copies
// each one, whatever the pause.
constexpr std::chrono::milliseconds kLookInterval{2};

// Zero stands for no value yet, so the first length is taken as it is: 0 then 200 gives 200, and
// 150 after that gives 150.
std::uint64_t Shortest(std::uint64_t sofar, std::uint64_t next) {
  return sofar == 0 ? next : std::min(sofar, next);
}

} // namespace

LineWatch::LineWatch(DWORD testerProcess)
    : thread_([this, testerProcess] { Watch(testerProcess); }) {}

// The flag goes down before the join, or the loop would not end; the join keeps the members alive
// until the thread has finished with them.
LineWatch::~LineWatch() {
  watching_ = false;
  thread_.join();
}

void LineWatch::Watch(DWORD testerProcess) {
  virtual_interface::PublicationReader reader(testerProcess);
  while (watching_) {
    const virtual_interface::Look look = reader.Read();
    // A look without a copy changes nothing: the summary keeps what the last copy said.
    if (look.copy) {
      Take(*look.copy);
    }
    std::this_thread::sleep_for(kLookInterval);
  }
}

void LineWatch::Take(const virtual_interface::Publication& copy) {
  const std::lock_guard<std::mutex> lock(mutex_);
  summary_.framesTotal = copy.counters.framesTotal;
  summary_.callsOnClosedHandle = copy.counters.callsOnHandleNotOpen;
  summary_.overlappingCalls = copy.counters.overlappingCalls;
  summary_.deviceOpen = copy.counters.openHandle != 0;
  summary_.line = copy.line;
  const VirtualInterfaceFrame& frame = copy.newestFrame;
  const bool complete = (frame.flags & VI_FRAME_COMPLETE) != 0;
  // One frame shows up in several looks, so its number decides whether it is new. An incomplete
  // one is left for a later look.
  if (complete && (!newestLookedAt_ || newestLookedAt_->number != frame.number)) {
    TakeFrame(frame);
  }
}

// Runs with mutex_ already held by Take; locking it again here would deadlock.
void LineWatch::TakeFrame(const VirtualInterfaceFrame& frame) {
  newestLookedAt_ = frame;
  ++summary_.framesLookedAt;
  ++summary_.framesByStartCode[frame.startCode];
  summary_.framesNotOf512Slots += frame.slotCount == 512 ? 0 : 1;
  summary_.framesWithSlotsBeyondTheTesters +=
      std::any_of(frame.slots + kTesterChannels, frame.slots + VI_SLOTS_KEPT,
                  [](std::uint8_t level) { return level != 0; })
          ? 1
          : 0;
  for (int channel = 0; channel < kTesterChannels; ++channel) {
    summary_.levelsSeen[channel].insert(frame.slots[channel]);
  }
  summary_.shortestBreakNs = Shortest(summary_.shortestBreakNs, frame.breakLengthNs);
  summary_.shortestMarkAfterBreakNs =
      Shortest(summary_.shortestMarkAfterBreakNs, frame.markAfterBreakNs);
}

LineSummary LineWatch::Summary() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return summary_;
}

// Remembers the newest frame's number first, so a frame already seen cannot satisfy the wait: if
// that is 40, only 41 or later counts. `wanted` runs under mutex_, so it must not call back into
// this object.
bool LineWatch::WaitForFrame(const std::function<bool(const VirtualInterfaceFrame&)>& wanted,
                             std::chrono::milliseconds timeout) const {
  std::optional<std::uint64_t> startedAfter;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (newestLookedAt_) {
      startedAfter = newestLookedAt_->number;
    }
  }
  return WaitFor(
      [&] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return newestLookedAt_ && (!startedAfter || newestLookedAt_->number > *startedAfter) &&
               wanted(*newestLookedAt_);
      },
      timeout);
}

// The summary starts with the device closed, so this means something only after a look has seen it
// open.
bool LineWatch::WaitForDeviceClosed(std::chrono::milliseconds timeout) const {
  return WaitFor(
      [&] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return !summary_.deviceOpen;
      },
      timeout);
}

double LineWatch::FramesPerSecondOver(std::chrono::milliseconds span) const {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t before = Summary().framesTotal;
  std::this_thread::sleep_for(span);
  const std::uint64_t after = Summary().framesTotal;
  // Divides by the time measured, since a sleep may overrun its span: 60 frames in 1.5 s give 40.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // The two counts are read before and after the sleep, of a block the sender goes on writing.
  // cppcheck-suppress duplicateExpression
  return static_cast<double>(after - before) / seconds.count();
}
