// The model is made when the DLL is attached. At process exit it is left alone: Windows
// detaches this DLL before a library that loaded it, and that library's own detach may still
// call FT_Close, which must find the model as it was. Only an unload by FreeLibrary (the last
// reference gone, so nobody may call in any more) frees it, so that a test program that loads
// and unloads the DLL many times does not pile up models.
#include <windows.h>

#include "instance.h"
#include "line_capture.h"
#include "publication.h"
#include "win32_host.h"

namespace virtual_interface::win32 {
namespace {

Win32Host* theHost = nullptr;
VirtualInterface* theInterface = nullptr;

} // namespace

VirtualInterface& TheVirtualInterface() { return *theInterface; }

} // namespace virtual_interface::win32

// The signature is Windows' own.
// cppcheck-suppress constParameter
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  using namespace virtual_interface::win32;
  const bool processExits = reserved != nullptr;
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    theHost = new Win32Host();
    theInterface = new virtual_interface::VirtualInterface(*theHost);
    OpenPublication();
    StartCaptureIfAsked(*theInterface);
  } else if (reason == DLL_PROCESS_DETACH) {
    FinishCapture();
    if (!processExits) {
      delete theInterface;
      delete theHost;
    }
  }
  return TRUE;
}
