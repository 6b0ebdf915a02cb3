// The one emulated device (number 0): whether it is plugged in, and which handle holds it.
// Handle values count up from a fixed base and are never reused, so a stale handle is always
// told apart from the current one.
#ifndef VIRTUAL_INTERFACE_DEVICE_H
#define VIRTUAL_INTERFACE_DEVICE_H

#include <cstdint>

#include "d2xx.h"

namespace virtual_interface {

enum class HandleState {
  kNotOpen,   // never handed out, or closed
  kOpen,      // holds the device
  kUnplugged, // holds the device, but the device was pulled out while it was open
};

class Device {
public:
  // Device 0, when present and not held: opens it and hands out a new handle value.
  // Otherwise kDeviceNotFound (other numbers, device absent) or kDeviceNotOpened (held).
  d2xx::Status Open(int deviceNumber, std::uintptr_t& handle);
  // The handle must hold the device (open or unplugged).
  void Close() { holder_ = 0; }

  HandleState StateOf(std::uintptr_t handle) const;
  std::uintptr_t Holder() const { return holder_; }
  bool HolderUnplugged() const { return holder_ != 0 && holderUnplugged_; }
  bool Present() const { return present_; }

  // Pulling the device out makes the holding handle stale; plugging it back in does not
  // revive it. Returns true when the device has just been plugged back in (it powers up).
  bool SetPresent(bool present);

private:
  bool present_ = true;
  std::uintptr_t holder_ = 0;
  bool holderUnplugged_ = false;
  std::uint32_t opens_ = 0; // never reset, so handle values stay unique
};

} // namespace virtual_interface

#endif
