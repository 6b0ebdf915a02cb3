#include "frame_handover.h"

#include <cstring>

#include "platform.h"

namespace lumivar {

class FrameHandOver::Guard {
public:
  Guard(std::atomic_flag& busy, Platform& platform) : busy_(busy) {
    while (busy_.test_and_set(std::memory_order_acquire)) {
      // The holder is in the middle of a copy; if it was preempted, let it run.
      platform.LetOtherThreadsRun();
    }
  }
  ~Guard() { busy_.clear(std::memory_order_release); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

private:
  std::atomic_flag& busy_;
};

void FrameHandOver::Put(const std::uint8_t* slots) {
  Guard guard(busy_, platform_);
  std::memcpy(slots_, slots, kFrameSlots);
}

void FrameHandOver::Take(std::uint8_t* out) {
  Guard guard(busy_, platform_);
  std::memcpy(out, slots_, kFrameSlots);
}

void FrameHandOver::Clear() {
  Guard guard(busy_, platform_);
  std::memset(slots_, 0, kFrameSlots);
}

} // namespace lumivar
