// A library that uses the driver the way Lumivar.dll does at process exit: it loads
// FTD2XX.DLL at run time and closes the device only from its own DLL_PROCESS_DETACH. At
// process exit the driver, loaded later, has been detached by then, and every other thread
// has been ended wherever it was, perhaps inside a call to the driver, as a sender can be. It
// reports the outcome on standard output.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "d2xx.h"
#include "virtual_interface_control.h"

namespace {

d2xx::FT_Close_Fn close = nullptr;
const VirtualInterfaceControlTable* control = nullptr;
d2xx::Handle handle = nullptr;

void Report(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

template <typename Function> Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void CloseAndReport() {
  const d2xx::Status status = close(handle);
  VirtualInterfaceCounters counters{};
  control->ReadCounters(&counters);
  char text[80];
  std::snprintf(text, sizeof text, "close %u, device held %u, calls after detach %u\n",
                static_cast<unsigned>(status), counters.openHandle != 0 ? 1u : 0u,
                static_cast<unsigned>(counters.callsAfterDetach));
  Report(text);
}

// Reads the first call's record again and again, each read under the virtual interface's
// lock, so that the thread is often inside the lock as the process's end ends it. One thread
// only: with several, the lock's waits would bring in Wine's own wait queues, whose spin locks
// a thread ended inside them leaves held, and no lock of the virtual interface's can help.
DWORD WINAPI ReadForEver(LPVOID readingStarted) {
  VirtualInterfaceCall call{};
  control->ReadCall(0, &call);
  SetEvent(readingStarted);
  for (;;) control->ReadCall(0, &call);
}

} // namespace

// 0 once the device is open.
extern "C" __declspec(dllexport) int OpenDeviceUntilExit() {
  const HMODULE driver = LoadLibraryA("FTD2XX.DLL");
  if (driver == nullptr) return 1;
  close = Export<d2xx::FT_Close_Fn>(driver, "FT_Close");
  control = Export<VirtualInterfaceControl_Fn>(driver, "VirtualInterfaceControl")();
  const auto open = Export<d2xx::FT_Open_Fn>(driver, "FT_Open");
  return open(0, &handle) == d2xx::kOk ? 0 : 2;
}

// The same, and a thread that reads from the virtual interface until the process ends it.
extern "C" __declspec(dllexport) int OpenDeviceAndReadUntilExit() {
  const int opened = OpenDeviceUntilExit();
  if (opened != 0) return opened;
  HANDLE readingStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE reader = CreateThread(nullptr, 0, &ReadForEver, readingStarted, 0, nullptr);
  if (reader == nullptr) return 3;
  WaitForSingleObject(readingStarted, INFINITE);
  // The thread reads on until the process's end ends it.
  CloseHandle(reader);
  CloseHandle(readingStarted);
  return 0;
}

// The signature is Windows' own.
// cppcheck-suppress constParameter
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  const bool processExits = reserved != nullptr;
  if (reason == DLL_PROCESS_DETACH && processExits && close != nullptr) CloseAndReport();
  return TRUE;
}
