// The library's static set-up and its entry point. The platform and the library's record are
// static objects: the C runtime constructs them before DllMain sees the load and destroys
// them after it has seen the unload, which is the order the load hooks rely on.
#include "dll_main.h"

namespace {

lumivar::win32::Win32Platform thePlatform;
lumivar::Library theLibrary(thePlatform);

} // namespace

lumivar::Library& lumivar::win32::TheLibrary() { return theLibrary; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
  case DLL_PROCESS_ATTACH:
    thePlatform.SetLibraryModule(instance);
    theLibrary.OnProcessAttach();
    break;
  case DLL_PROCESS_DETACH:
    thePlatform.EnterDetach();
    theLibrary.OnProcessDetach();
    break;
  default: // threads starting and ending leave the library's state alone
    break;
  }
  return TRUE;
}
