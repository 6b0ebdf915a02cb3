// What a DMX sender calls, straight on the virtual interface's entry points, for the
// benchmarks that measure the line itself rather than the library.
#ifndef LUMIVAR_BENCH_DMX_FRAMES_H
#define LUMIVAR_BENCH_DMX_FRAMES_H

#include <cstdint>

#include "d2xx.h"
#include "virtual_interface_client.h"

namespace bench {

constexpr std::uint32_t kSlots = 512;

// Opens device 0 and sets its line up for DMX, as the library does.
inline d2xx::Handle OpenForDmx(const virtual_interface::DriverEntryPoints& driver) {
  d2xx::Handle handle = nullptr;
  driver.FT_Open(0, &handle);
  driver.FT_ResetDevice(handle);
  driver.FT_SetBaudRate(handle, 250000);
  driver.FT_SetDataCharacteristics(handle, d2xx::kBits8, d2xx::kStopBits2, d2xx::kParityNone);
  driver.FT_SetFlowControl(handle, d2xx::kFlowNone, 0, 0);
  driver.FT_ClrRts(handle);
  driver.FT_Purge(handle, d2xx::kPurgeTx);
  driver.FT_Purge(handle, d2xx::kPurgeRx);
  return handle;
}

// One frame of zeros: break on, break off, the start code, then the slots.
inline void SendFrame(const virtual_interface::DriverEntryPoints& driver, d2xx::Handle handle) {
  static const std::uint8_t kStartCode = 0;
  static const std::uint8_t kLevels[kSlots] = {};
  std::uint32_t written = 0;
  driver.FT_SetBreakOn(handle);
  driver.FT_SetBreakOff(handle);
  driver.FT_Write(handle, &kStartCode, 1, &written);
  driver.FT_Write(handle, kLevels, kSlots, &written);
}

} // namespace bench

#endif
