// Calls a function by address the way any 32-bit caller pushes arguments, and measures
// what the call did to the stack pointer: a stdcall function pops its own arguments (the
// pointer comes back unchanged), a cdecl one leaves them for the caller.
#ifndef VIRTUAL_INTERFACE_TESTS_STACK_PROBE_H
#define VIRTUAL_INTERFACE_TESTS_STACK_PROBE_H

#include <cstdint>
#include <vector>

namespace virtual_interface::testing {

struct ProbedCall {
  std::uint32_t returned;      // the function's return value (EAX)
  std::int32_t stackBytesLeft; // bytes still pushed after the call: 0 for stdcall
};

// `arguments` are pushed as 32-bit words, last first, so arguments[0] is the first parameter.
ProbedCall CallMeasuringTheStack(void* function, const std::vector<std::uint32_t>& arguments);

} // namespace virtual_interface::testing

#endif
