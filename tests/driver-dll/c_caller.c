/* A C host linked against the import library: the header compiles as C, the stdcall names
 * resolve, and calls that show no box work. Exits with 0 when all is well. */
#include <stdio.h>

#include "lumivar.h"

int main(void) {
  const uint8_t frame[512] = {0};
  if (UpdateDmx(NULL) != 0 || UpdateDmx(frame) != 1 || CloseDmx() != 0) {
    puts("a call through the import library gave an unexpected result");
    return 1;
  }
  puts("C caller: UpdateDmx and CloseDmx called through the import library");
  return 0;
}
