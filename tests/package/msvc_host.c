/* A host program of Microsoft's C ABI, as Visual C++ builds one from the package's lumivar.h
 * and Lumivar.lib, for the package's MSVC check (check_msvc_hosts.sh). No MSVC C runtime
 * exists where it is built, so it brings its own entry point, start, and takes the few
 * kernel32 functions it needs through an import library made from kernel32.def beside it;
 * it declares them itself. It calls each of the five exports once, says on its standard
 * output what each returned, and ends with 0 only when each returned what the header
 * promises. */
#include "lumivar.h"

typedef void* Handle;
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int exitCode);
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* What the check expects on the line: the pause and start code set, and slot i of every
 * frame after the hand-over at (i * 7 + 3) modulo 256, up to the last slot. */
#define PAUSE_MS 200
#define START_CODE 44
#define FRAME_PERIOD_MS (23 + PAUSE_MS)
#define HOLD_MS 1000
#define SLOT_COUNT 512

/* Static, so that it starts zeroed with no call to memset, which no C runtime here provides. */
static uint8_t frame[SLOT_COUNT];

/* Writes "<call>: <result>" and a line break to the standard output; returns the result. */
static int32_t Say(const char* call, int32_t result) {
  char line[64];
  char digits[12];
  unsigned long length = 0;
  unsigned long written = 0;
  uint32_t magnitude = result < 0 ? 0u - (uint32_t)result : (uint32_t)result;
  int digitCount = 0;
  while (*call != '\0' && length < 40) line[length++] = *call++;
  line[length++] = ':';
  line[length++] = ' ';
  if (result < 0) line[length++] = '-';
  do {
    digits[digitCount++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (digitCount > 0) line[length++] = digits[--digitCount];
  line[length++] = '\n';
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written, 0);
  return result;
}

void start(void) {
  int wrong = 0;
  int slot;
  if (Say("Lumivar", Lumivar()) != 1) ExitProcess(1);
  wrong |= Say("SetDmxRate", SetDmxRate(PAUSE_MS)) != PAUSE_MS;
  wrong |= Say("SetStartCode", SetStartCode(START_CODE)) != START_CODE;
  for (slot = 0; slot < SLOT_COUNT; ++slot) frame[slot] = (uint8_t)(slot * 7 + 3);
  wrong |= Say("UpdateDmx", UpdateDmx(frame)) != 1;
  /* Held for a second, so that several frames carry them and the pause; CloseDmx stops at
   * once, so then two frame periods and a margin, and the last levels are out whole. */
  Sleep(HOLD_MS + 2 * FRAME_PERIOD_MS + 20);
  wrong |= Say("CloseDmx", CloseDmx()) != 1;
  ExitProcess(wrong ? 2u : 0u);
}
