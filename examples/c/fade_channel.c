/* Opens the interface, fades DMX channel 1 up and channel 2 down, and closes again.
 * The host programmer's guide (docs/host-guide.md, "Examples") gives the commands that build
 * it against x86/lib/libLumivar.dll.a with MinGW-w64, x86/lib/Lumivar.lib with Visual C++ (or
 * x64/lib/ for 64-bit), or the package's Lumivar::Lumivar with CMake, and says what goes
 * beside the program: Lumivar.dll from x86/bin/ (or x64/bin/). */
#include <stdio.h>
#include <windows.h>

#include "lumivar.h"

/* A frame period: the line's 22.6 ms for the frame plus the pause after it, 30 ms unless
 * SetDmxRate says otherwise. */
#define FRAME_PERIOD_MS (23 + 30)

int main(void) {
  uint8_t frame[512] = {0};
  int level = 0;

  if (Lumivar() != 1) {
    fputs("The interface did not open; the library has said why.\n", stderr);
    return 1;
  }
  for (level = 0; level <= 255; level += 15) {
    frame[0] = (uint8_t)level;         /* channel 1 */
    frame[1] = (uint8_t)(255 - level); /* channel 2 */
    UpdateDmx(frame);                  /* copied at once: the buffer is ours again */
    Sleep(50);
  }
  /* CloseDmx stops at once. The last levels go out in the frame that begins after the last
   * UpdateDmx, within a frame period, and that frame is whole once the next one begins: two
   * frame periods, with a margin. */
  Sleep(2 * FRAME_PERIOD_MS + 20);
  CloseDmx();
  return 0;
}
