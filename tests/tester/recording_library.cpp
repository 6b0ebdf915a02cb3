// A stand-in Lumivar.dll for the tester's tests: the exports, stdcall and undecorated, as the
// real library has them, but each only records its call (recorded_calls.h) and returns what
// the real one returns on success. It shows no box. Without the block named in the
// environment it records nothing. SetStartCode is in a file of its own, so that a stand-in
// can be built without it.
#include <windows.h>

#include <cstring>

#include "lumivar.h"
#include "recording_library.h"

namespace {

recorded::Block* theBlock = nullptr;

void OpenBlock() {
  char name[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA(recorded::kBlockNameVariable, name, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return;
  }
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (mapping == nullptr) {
    return;
  }
  // The view stays mapped while the process lives; it closes the handle on its way out.
  theBlock = static_cast<recorded::Block*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (theBlock != nullptr) {
    theBlock->loads.fetch_add(1);
  }
}

void Record(recorded::Export called, std::int32_t argument, const std::uint8_t* frame) {
  if (theBlock == nullptr) {
    return;
  }
  const std::int32_t index = theBlock->recorded.load();
  if (static_cast<std::uint32_t>(index) < recorded::kCallsKept) {
    recorded::Call& call = theBlock->calls[index];
    call.called = called;
    call.argument = argument;
    if (frame != nullptr) {
      std::memcpy(call.frame, frame, recorded::kFrameBytes);
    } else {
      std::memset(call.frame, 0, recorded::kFrameBytes);
    }
  }
  theBlock->recorded.store(index + 1);
}

// What a box of the real library does to its thread: it runs the thread's messages until it
// is answered.
void RunMessagesWhileHeld() {
  while (theBlock != nullptr && theBlock->holdInCalls.load() != 0) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(1);
  }
}

} // namespace

std::int32_t RecordBoxedCall(recorded::Export called, std::int32_t argument) {
  Record(called, argument, nullptr);
  RunMessagesWhileHeld();
  return argument;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    OpenBlock();
  }
  return TRUE;
}

LUMIVAR_API int32_t LUMIVAR_CALL Lumivar(void) {
  RecordBoxedCall(recorded::Export::Lumivar, 0);
  return 1;
}

LUMIVAR_API int32_t LUMIVAR_CALL CloseDmx(void) {
  RecordBoxedCall(recorded::Export::CloseDmx, 0);
  return 1;
}

LUMIVAR_API int32_t LUMIVAR_CALL UpdateDmx(const uint8_t* frame) {
  Record(recorded::Export::UpdateDmx, 0, frame);
  return frame != nullptr ? 1 : 0;
}

LUMIVAR_API int32_t LUMIVAR_CALL SetDmxRate(int32_t milliseconds) {
  return RecordBoxedCall(recorded::Export::SetDmxRate, milliseconds);
}
