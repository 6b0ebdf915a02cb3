/* Opens the interface, fades DMX channel 1 up and channel 2 down, and closes again.
 * Build: i686-w64-mingw32-gcc -I<package>/include fade_channel.c <package>/lib/libLumivar.dll.a */
#include <stdio.h>
#include <windows.h>

#include "lumivar.h"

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
  CloseDmx();
  return 0;
}
