#include "frame_handover.h"

#include <cstring>
#include <thread>

namespace lumivar {

class FrameHandOver::Guard {
public:
  explicit Guard(std::atomic_flag& busy) : busy_(busy) {
    while (busy_.test_and_set(std::memory_order_acquire)) {
      // The holder is in the middle of a copy; if it was preempted, let it run.
      std::this_thread::yield();
    }
  }
  ~Guard() { busy_.clear(std::memory_order_release); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

private:
  std::atomic_flag& busy_;
};

void FrameHandOver::Put(const std::uint8_t* slots) {
  Guard guard(busy_);
  std::memcpy(slots_, slots, kFrameSlots);
}

void FrameHandOver::Take(std::uint8_t* out) {
  Guard guard(busy_);
  std::memcpy(out, slots_, kFrameSlots);
}

void FrameHandOver::Clear() {
  Guard guard(busy_);
  std::memset(slots_, 0, kFrameSlots);
}

} // namespace lumivar
