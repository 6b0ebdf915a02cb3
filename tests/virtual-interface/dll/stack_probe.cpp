#include "stack_probe.h"

namespace virtual_interface::testing {

ProbedCall CallMeasuringTheStack(void* function, const std::vector<std::uint32_t>& arguments) {
  std::uint32_t returned = 0;
  auto countThenStackAfter = static_cast<std::uint32_t>(arguments.size());
  std::uint32_t stackBefore = 0;
  // ESI keeps the stack pointer from before the pushes (it survives the call, as EBX and EDI
  // do); ECX counts the pushes and then takes the stack pointer after the call; the stack
  // pointer is put back whatever the function did.
  asm volatile("movl %%esp, %%esi\n\t"
               "1:\n\t"
               "jecxz 2f\n\t"
               "pushl -4(%%ebx,%%ecx,4)\n\t"
               "decl %%ecx\n\t"
               "jmp 1b\n\t"
               "2:\n\t"
               "call *%%edi\n\t"
               "movl %%esp, %%ecx\n\t"
               "movl %%esi, %%esp\n\t"
               : "=a"(returned), "+c"(countThenStackAfter), "=&S"(stackBefore)
               : "D"(function), "b"(arguments.data())
               : "edx", "memory", "cc");
  return {returned, static_cast<std::int32_t>(stackBefore - countThenStackAfter)};
}

} // namespace virtual_interface::testing
