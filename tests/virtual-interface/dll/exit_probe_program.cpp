// Loads the exit probe library, has it open the device by the export named on the command
// line and simply ends; the library closes the device as the process exits.
// Usage: virtual_interface_exit_probe.exe <export>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 3;
  const HMODULE library = LoadLibraryA("virtual_interface_exit_probe_library.dll");
  if (library == nullptr) return 1;
  const auto open = reinterpret_cast<int (*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, argv[1])));
  // The library stays loaded on purpose: the process's end is what unloads it.
  // cppcheck-suppress resourceLeak
  return open != nullptr && open() == 0 ? 0 : 2;
}
