// The five exports: stdcall, undecorated (lumivar.def), forwarded to the library's record.
#include "lumivar.h"

#include "dll_main.h"

using lumivar::win32::TheLibrary;

LUMIVAR_API int32_t LUMIVAR_CALL Lumivar(void) { return TheLibrary().Lumivar(); }

LUMIVAR_API int32_t LUMIVAR_CALL CloseDmx(void) { return TheLibrary().CloseDmx(); }

// A null frame returns 0 and leaves the stored frame unchanged.
LUMIVAR_API int32_t LUMIVAR_CALL UpdateDmx(const uint8_t* frame) {
  return TheLibrary().UpdateDmx(frame);
}

// Negative values are stored and returned as given, without clamping.
LUMIVAR_API int32_t LUMIVAR_CALL SetDmxRate(int32_t milliseconds) {
  return TheLibrary().SetDmxRate(milliseconds);
}

// An argument of 300 is stored and shown as 44 (300 & 0xFF), yet 300 is returned.
LUMIVAR_API int32_t LUMIVAR_CALL SetStartCode(int32_t startCode) {
  return TheLibrary().SetStartCode(startCode);
}
