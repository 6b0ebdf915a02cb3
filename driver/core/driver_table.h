// The table of D2XX entry points through which the library reaches the interface, and the one
// step that fills it from a loaded driver module.
#ifndef LUMIVAR_DRIVER_TABLE_H
#define LUMIVAR_DRIVER_TABLE_H

#include "d2xx.h"

namespace lumivar {

// One typed pointer per entry point. Filled only by BindDriverTable; the library calls the
// driver through nothing else. The host's thread calls the set-up and close entries (Lumivar,
// CloseDmx); the sender thread calls the break and write entries, and the set-up and close
// entries on its reconnect and close paths; never both threads at once.
struct DriverTable {
  d2xx::FT_Open_Fn FT_Open = nullptr;                   // open device n, handle out
  d2xx::FT_Close_Fn FT_Close = nullptr;                 // close the handle, free the device
  d2xx::FT_ResetDevice_Fn FT_ResetDevice = nullptr;     // reset the USB-UART chip
  d2xx::FT_SetBaudRate_Fn FT_SetBaudRate = nullptr;     // line speed in baud
  d2xx::FT_SetDataCharacteristics_Fn FT_SetDataCharacteristics = nullptr; // bits, stops, parity
  d2xx::FT_SetFlowControl_Fn FT_SetFlowControl = nullptr; // handshake and Xon/Xoff characters
  d2xx::FT_ClrRts_Fn FT_ClrRts = nullptr;               // RTS low: RS-485 driver to send
  d2xx::FT_Purge_Fn FT_Purge = nullptr;                 // empty the transmit/receive buffers
  d2xx::FT_SetBreakOn_Fn FT_SetBreakOn = nullptr;       // hold the line low (DMX break)
  d2xx::FT_SetBreakOff_Fn FT_SetBreakOff = nullptr;     // release the line (mark after break)
  d2xx::FT_Write_Fn FT_Write = nullptr;                 // send bytes; returns once they are out
};

// Finds an entry point by its exported name in a loaded module; null when it is missing.
using EntryPointLookup = void* (*)(void* module, const char* name);

// Fills every field of `table` by name through `lookup`. All or nothing: if any entry point
// is missing, `table` is left untouched and the result is false, so a half-bound driver is
// never called.
bool BindDriverTable(void* module, EntryPointLookup lookup, DriverTable& table);

} // namespace lumivar

#endif
