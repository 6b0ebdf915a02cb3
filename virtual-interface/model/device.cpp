#include "device.h"

namespace virtual_interface {
namespace {

// Recognisable in a debugger; far from null and from small integers a caller might pass.
constexpr std::uintptr_t kFirstHandleValue = 0x56490000;
// Keeps handle values 16-byte apart, like addresses of separate objects.
constexpr std::uintptr_t kHandleStride = 0x10;

} // namespace

d2xx::Status Device::Open(int deviceNumber, std::uintptr_t& handle) {
  if (deviceNumber != 0 || !present_) return d2xx::kDeviceNotFound;
  if (holder_ != 0) return d2xx::kDeviceNotOpened;
  holder_ = kFirstHandleValue + ++opens_ * kHandleStride;
  holderUnplugged_ = false;
  handle = holder_;
  return d2xx::kOk;
}

HandleState Device::StateOf(std::uintptr_t handle) const {
  if (handle == 0 || handle != holder_) return HandleState::kNotOpen;
  return holderUnplugged_ ? HandleState::kUnplugged : HandleState::kOpen;
}

bool Device::SetPresent(bool present) {
  const bool pluggedBackIn = present && !present_;
  if (!present && holder_ != 0) holderUnplugged_ = true;
  present_ = present;
  return pluggedBackIn;
}

} // namespace virtual_interface
