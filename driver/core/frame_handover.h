// The frame hand-over between the host threads (UpdateDmx) and the sender: any number of host
// threads Put whole frames while the sender Takes a private copy of the latest one before
// each slot write; a short guard covers only the two 512-byte copies, never a driver call or
// a box, so UpdateDmx never waits for the 22.5 ms write and every frame on the line is the
// whole of one single Put (or the zeros it starts with).
#ifndef LUMIVAR_FRAME_HANDOVER_H
#define LUMIVAR_FRAME_HANDOVER_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace lumivar {

class Platform;

constexpr std::size_t kFrameSlots = 512;

class FrameHandOver {
public:
  // `platform` lets other threads run while the guard is held by one that was preempted.
  explicit FrameHandOver(Platform& platform) : platform_(platform) {}

  // Any host thread: copies the caller's 512 slot bytes in.
  void Put(const std::uint8_t* slots);
  // The sender (or a test): copies the latest whole frame out.
  void Take(std::uint8_t* out);
  // Back to all zeros, as at load.
  void Clear();

private:
  class Guard;

  // A spin guard rather than a system lock: it is held for a 512-byte copy only, it needs no
  // system object made or freed, and it leaves nothing locked if a thread is ended.
  Platform& platform_;
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  std::uint8_t slots_[kFrameSlots] = {};
};

} // namespace lumivar

#endif
