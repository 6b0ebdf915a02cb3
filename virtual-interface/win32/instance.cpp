// The model is made when the DLL is attached. At process exit it is left alone: Windows
// detaches this DLL before a library that loaded it, and that library's own detach may still
// call FT_Close, which must find the model and its blocks as they were; the model counts such
// a call, which on Windows reaches a driver that is gone. Only an unload by
// FreeLibrary (the last reference gone, so nobody may call in any more) frees the model, the
// capture and the shared blocks, so that a program that loads and unloads the DLL any number
// of times keeps nothing of it.
#include <windows.h>

#include <new>

#include "instance.h"
#include "line_capture.h"
#include "publication.h"
#include "win32_host.h"

namespace virtual_interface::win32 {
namespace {

Win32Host* theHost = nullptr;
VirtualInterface* theInterface = nullptr;

// False when there is no memory for the model: the DLL then does not load.
bool Attach() {
  theHost = new (std::nothrow) Win32Host();
  if (theHost == nullptr) return false;
  theInterface = new (std::nothrow) VirtualInterface(*theHost);
  if (theInterface == nullptr) return false;
  OpenPublication();
  StartCaptureIfAsked(*theInterface);
  return true;
}

// Also after a failed attach, which the system follows with a detach.
void Detach(bool processExits) {
  FinishCapture();
  if (processExits) {
    if (theInterface != nullptr) theInterface->DetachedAtProcessEnd();
    return;
  }
  delete theInterface; // first: it observes the capture and runs on the host
  CloseCapture();
  ClosePublication();
  delete theHost;
}

} // namespace

VirtualInterface& TheVirtualInterface() { return *theInterface; }

} // namespace virtual_interface::win32

// The signature is Windows' own.
// cppcheck-suppress constParameter
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  using namespace virtual_interface::win32;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    return Attach() ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) {
    Detach(reserved != nullptr);
  }
  return TRUE;
}
