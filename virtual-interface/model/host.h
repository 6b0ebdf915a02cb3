// What the model needs from the system it runs on: a clock, a way to wait for a moment on
// it, the caller's thread id and a lock. The Win32 side gives the real ones; native tests
// give a clock that jumps ahead instead of waiting.
#ifndef VIRTUAL_INTERFACE_HOST_H
#define VIRTUAL_INTERFACE_HOST_H

#include <cstdint>

namespace virtual_interface {

using Nanoseconds = std::uint64_t; // on the model's line clock

class Host {
public:
  virtual ~Host() = default;

  virtual Nanoseconds Now() = 0;
  // Returns once Now() has reached `moment`, without keeping the processor busy.
  virtual void WaitUntil(Nanoseconds moment) = 0;
  virtual std::uint32_t CurrentThreadId() = 0;

  // A plain exclusive lock around the model's state (held only briefly, never while
  // waiting); lower-case so that std::lock_guard<Host> can hold it.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

} // namespace virtual_interface

#endif
