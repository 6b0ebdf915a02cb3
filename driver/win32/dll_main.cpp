// The library's static set-up and its entry point.
//
// The platform and the library's record live in static storage whose life DllMain runs by
// hand, not the C runtime: they are made as the library is loaded, before the load hook, and
// taken down after the unload hook when a FreeLibrary unloads the library. At the process's
// end they are left alone, and so is everything they hold. By then the system has ended every
// other thread wherever it was, the sender perhaps inside a driver call, and has already
// detached FTD2XX.DLL, which the library loaded after itself: closing the device then would
// call a detached driver on top of a killed thread's call, and a box would wait for the user
// of a program that is going away. The system closes the device's handle and gives back the
// driver, the thread's handles and the memory itself.
#include <new>

#include "dll_main.h"

namespace {

struct LoadedLibrary {
  lumivar::win32::Win32Platform platform;
  lumivar::Library library{platform};
};

// Static storage that the C runtime neither constructs nor destroys: no destructor of the
// library's runs at the process's end, where the static objects' destructors run too.
class HeldByDllMain {
public:
  void Make() { loaded_ = new (storage_) LoadedLibrary(); }
  void Unmake() {
    loaded_->~LoadedLibrary();
    loaded_ = nullptr;
  }
  LoadedLibrary* operator->() const { return loaded_; }

private:
  alignas(LoadedLibrary) unsigned char storage_[sizeof(LoadedLibrary)]{};
  LoadedLibrary* loaded_ = nullptr;
};

HeldByDllMain theLibrary;

} // namespace

lumivar::Library& lumivar::win32::TheLibrary() { return theLibrary->library; }

// The reserved argument of a detach is null for a FreeLibrary and not null at the process's end.
// The signature is Windows' own.
// cppcheck-suppress constParameter
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
  case DLL_PROCESS_ATTACH:
    theLibrary.Make();
    theLibrary->platform.SetLibraryModule(instance);
    theLibrary->library.OnProcessAttach();
    break;
  case DLL_PROCESS_DETACH:
    if (reserved == nullptr) {
      theLibrary->platform.EnterDetach();
      theLibrary->library.OnProcessDetach();
      theLibrary.Unmake();
    }
    break;
  default: // threads starting and ending leave the library's state alone
    break;
  }
  return TRUE;
}
