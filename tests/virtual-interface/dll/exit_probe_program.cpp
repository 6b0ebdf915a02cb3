// Loads the exit probe library, has it open the device and simply ends; the library closes
// the device as the process exits.
#include <windows.h>

int main() {
  const HMODULE library = LoadLibraryA("virtual_interface_exit_probe_library.dll");
  if (library == nullptr) return 1;
  const auto open = reinterpret_cast<int (*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "OpenDeviceUntilExit")));
  // The library stays loaded on purpose: the process's end is what unloads it.
  // cppcheck-suppress resourceLeak
  return open != nullptr && open() == 0 ? 0 : 2;
}
