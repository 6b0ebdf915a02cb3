// Sends a few frames of known levels through the real Lumivar.dll on the virtual interface,
// for the line capture test: slot 1 at 255, slot 2 at 128, slot 3 at 1, slot 512 at 7, the
// rest at 0, start code 0. Exits with 0 when every call went as expected.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "box_robot.h"
#include "lumivar.h"

namespace {

template <typename Fn> Fn Entry(HMODULE library, const char* name) {
  FARPROC address = GetProcAddress(library, name);
  Fn entry = nullptr;
  std::memcpy(&entry, &address, sizeof entry);
  return entry;
}

} // namespace

int main() {
  lumivar::boxrobot::BoxRobot robot({}, lumivar::boxrobot::Answer::Ok);
  HMODULE library = LoadLibraryA("Lumivar.dll");
  if (library == nullptr) {
    std::puts("Lumivar.dll does not load");
    return 1;
  }
  std::uint8_t frame[512] = {255, 128, 1};
  frame[511] = 7;
  const bool sent = Entry<decltype(&::UpdateDmx)>(library, "UpdateDmx")(frame) == 1 &&
                    Entry<decltype(&::Lumivar)>(library, "Lumivar")() == 1;
  Sleep(400); // about seven frames
  const bool closed = Entry<decltype(&::CloseDmx)>(library, "CloseDmx")() == 1;
  FreeLibrary(library);
  return sent && closed ? 0 : 1;
}
