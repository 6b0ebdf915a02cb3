// The Win32 side of the library's seam: the driver loader, the message boxes and the sender
// thread, for the real Lumivar.dll.
#ifndef LUMIVAR_WIN32_PLATFORM_H
#define LUMIVAR_WIN32_PLATFORM_H

#include <windows.h>

#include <atomic>

#include "platform.h"

namespace lumivar::win32 {

class Win32Platform final : public Platform {
public:
  // From DllMain: the library's own module, for the folder it was loaded from.
  void SetLibraryModule(HMODULE module) { libraryModule_ = module; }
  // From DllMain, before the unload hook runs: the loader lock is held from here on.
  void EnterDetach() { detaching_ = true; }

  void* LoadDriverModule() override;
  EntryPointLookup DriverEntryPointLookup() override;
  void ReleaseDriverModule(void* module) override;

  void Notify(const char* title, const char* text) override;
  int AskYesNo(const char* title, const char* text) override;

  std::unique_ptr<WorkerThread> StartThread(ThreadBody body, void* context) override;
  void LetOtherThreadsRun() override;

private:
  HMODULE libraryModule_ = nullptr;
  std::atomic<bool> detaching_{false};
};

} // namespace lumivar::win32

#endif
