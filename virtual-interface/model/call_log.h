// The record of every driver call: entry point, arguments as numbers, status, thread, and
// entry and exit on the line clock.
#ifndef VIRTUAL_INTERFACE_CALL_LOG_H
#define VIRTUAL_INTERFACE_CALL_LOG_H

#include <array>
#include <cstdint>
#include <type_traits>

#include "entry_point.h"
#include "host.h"
#include "ring.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

using CallRing = Ring<VirtualInterfaceCall, VI_CALLS_KEPT>;
using CallArguments = std::array<std::uint64_t, VI_CALL_ARGUMENTS>;

// An argument as the call log keeps it: pointers as addresses, signed values sign-extended.
template <typename Value> std::uint64_t ArgumentAsNumber(Value value) {
  if constexpr (std::is_pointer_v<Value>) {
    return reinterpret_cast<std::uintptr_t>(value);
  } else if constexpr (std::is_signed_v<Value>) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

template <typename... Values> CallArguments ArgumentsOf(Values... values) {
  static_assert(sizeof...(Values) <= VI_CALL_ARGUMENTS, "no entry point has more arguments");
  return CallArguments{ArgumentAsNumber(values)...};
}

// Appends the record of a call that has just entered; the caller fills in its outcome.
VirtualInterfaceCall& LogCall(CallRing& calls, EntryPoint entryPoint,
                              const CallArguments& arguments, Nanoseconds entered,
                              std::uint32_t threadId);

} // namespace virtual_interface

#endif
