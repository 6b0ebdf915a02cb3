// The exports' calling convention on 32-bit Windows, stdcall: the callee removes its
// arguments. Built into the 32-bit tests only; 64-bit Windows has one convention.
#include "dll_fixture.h"

namespace {

// Calls `function` with one 4-byte argument and gives back how many bytes of it were still
// on the stack afterwards: 0 when the callee removed its argument, as stdcall requires.
extern "C" std::int32_t BytesLeftOnStack(void* function, std::int32_t argument);
asm(R"(
  .text
  .globl _BytesLeftOnStack
_BytesLeftOnStack:
  pushl %esi
  movl %esp, %esi
  pushl 12(%esi)
  call *8(%esi)
  movl %esi, %eax
  subl %esp, %eax
  movl %esi, %esp
  popl %esi
  ret
)");

using DllStdcallTest = DllTest;

TEST_F(DllStdcallTest, TheCalleeRemovesItsArgument) {
  // UpdateDmx with a null frame shows nothing and changes nothing.
  void* updateDmx = reinterpret_cast<void*>(GetProcAddress(dll.Module(), "UpdateDmx"));
  EXPECT_EQ(BytesLeftOnStack(updateDmx, 0), 0);
}

} // namespace
