/*
 * Starts a call's record in the ring and returns a reference to it, so that the caller can add the
 * outcome.
 */
#include "call_log.h"

#include <algorithm>

namespace virtual_interface {

VirtualInterfaceCall& LogCall(CallRing& calls, EntryPoint entryPoint,
                              const CallArguments& arguments, Nanoseconds entered,
                              std::uint32_t threadId) {
  VirtualInterfaceCall& call = calls.Append();
  call.entryPoint = static_cast<std::uint32_t>(entryPoint);
  std::copy(arguments.begin(), arguments.end(), call.arguments);
  call.entryNs = entered;
  // Provisional: TakeLineTime moves it on.
  call.exitNs = entered;
  call.threadId = threadId;
  return call;
}

} // namespace virtual_interface
