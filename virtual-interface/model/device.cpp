#include "device.h"

namespace virtual_interface {
namespace {

// Recognisable in a debugger ("VI", 0x5649); far from null and from small integers a caller
// might pass. The values use the pointer's whole width, as a real driver's heap addresses may:
// in a 64-bit build above 4 GiB, so that a handle cut to 32 bits is another number; in a
// 32-bit one at or above 0x80000000 (a large-address-aware host), so that read as signed it is
// negative. The low 32 bits have their top bit set in both, so a cut handle differs again
// whether it is read as signed or unsigned.
#if UINTPTR_MAX > UINT32_MAX
constexpr std::uintptr_t kFirstHandleValue = 0x5649'D649'0000;
#else
constexpr std::uintptr_t kFirstHandleValue = 0xD649'0000;
#endif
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
