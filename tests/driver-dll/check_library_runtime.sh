#!/usr/bin/env bash
# Checks a built DLL that hosts load and unload (Lumivar.dll, the virtual FTD2XX.DLL) for what
# must not be in it: winpthreads, the unwinder and the C++ exception runtime (whose start-up
# in every load keeps handles of the loading thread that no unload gives back), and
# TerminateThread (which leaves the ended thread's stack behind), and static objects that the C
# runtime destroys (GCC's __tcf_ functions), whose destructors would run at the process's end
# too, after the system has ended the library's threads and detached the DLLs it loaded.
# Prints what it finds. Usage: check_library_runtime.sh <dll> <nm> <objdump>
set -euo pipefail
dll=$1 nm=$2 objdump=$3
status=0
# Defined symbols. A DLL without a symbol table would hide the runtime from this check, so
# one with none to read fails it.
symbols=$("$nm" --defined-only "$dll" 2>&1) ||
  { echo "$(basename "$dll"): its symbols cannot be read: $symbols"; exit 1; }
if ! grep -qE '^[0-9a-f]+ [A-Za-z] ' <<<"$symbols"; then
  echo "$(basename "$dll") has no symbols to read: the runtime check needs an unstripped build"
  exit 1
fi
# On 32-bit Windows C names carry one more leading underscore.
runtime=$(grep -E ' _*(pthread_[a-z_]+|sched_yield|_Unwind_[A-Za-z_]+|__register_frame_info[a-z_]*|__cxa_(throw|allocate_exception|begin_catch)|__gxx_personality_[a-z0-9]+)$' <<<"$symbols" || true)
if [ -n "$runtime" ]; then
  echo "$(basename "$dll") links the thread or exception runtime:"
  echo "$runtime" | head -n 20
  status=1
fi
destroyed=$(grep -E ' _*__tcf_[0-9]+$' <<<"$symbols" || true)
if [ -n "$destroyed" ]; then
  echo "$(basename "$dll") has static objects that the C runtime destroys:"
  echo "$destroyed" | head -n 20
  status=1
fi
if "$objdump" -p "$dll" | grep -qE '^\s+[0-9a-f]+\s+[0-9]+\s+TerminateThread$'; then
  echo "$(basename "$dll") imports TerminateThread"
  status=1
fi
[ "$status" -eq 0 ] && echo "$(basename "$dll"): no thread or exception runtime, no TerminateThread, no static destructors"
exit $status
