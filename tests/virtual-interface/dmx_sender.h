// The calls a DMX sender makes, on any driver whose entry points are members named after
// them: the model itself in native tests, the loaded DLL's entry points under Wine.
#ifndef VIRTUAL_INTERFACE_TESTS_DMX_SENDER_H
#define VIRTUAL_INTERFACE_TESTS_DMX_SENDER_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "d2xx.h"

namespace virtual_interface::testing {

constexpr std::uint32_t kDmxBaudRate = 250000;
constexpr std::size_t kSlots = 512;
using Slots = std::array<std::uint8_t, kSlots>;

// Slot values that differ from their neighbours, so a shifted or lost byte shows.
inline Slots SlotPattern(std::uint8_t seed) {
  Slots slots{};
  for (std::size_t i = 0; i < kSlots; ++i) slots[i] = static_cast<std::uint8_t>(seed + i * 7);
  return slots;
}

// Opens device 0 and sets it up for DMX: 250000 baud, 8 data bits, 2 stop bits, no parity,
// no flow control, RTS cleared, both buffers purged.
template <typename Driver> d2xx::Handle OpenForDmx(Driver& driver) {
  d2xx::Handle handle = nullptr;
  EXPECT_EQ(driver.FT_Open(0, &handle), d2xx::kOk);
  EXPECT_EQ(driver.FT_ResetDevice(handle), d2xx::kOk);
  EXPECT_EQ(driver.FT_SetBaudRate(handle, kDmxBaudRate), d2xx::kOk);
  EXPECT_EQ(
      driver.FT_SetDataCharacteristics(handle, d2xx::kBits8, d2xx::kStopBits2, d2xx::kParityNone),
      d2xx::kOk);
  EXPECT_EQ(driver.FT_SetFlowControl(handle, d2xx::kFlowNone, 0, 0), d2xx::kOk);
  EXPECT_EQ(driver.FT_ClrRts(handle), d2xx::kOk);
  EXPECT_EQ(driver.FT_Purge(handle, d2xx::kPurgeTx), d2xx::kOk);
  EXPECT_EQ(driver.FT_Purge(handle, d2xx::kPurgeRx), d2xx::kOk);
  return handle;
}

// One frame: break on, break off, the start code in a write of its own, then 512 slots.
// `afterBreakEdge` runs after each of the two break calls (native tests let time pass there).
template <typename Driver, typename Pause>
void SendFrame(Driver& driver, d2xx::Handle handle, std::uint8_t startCode, const Slots& slots,
               Pause afterBreakEdge) {
  std::uint32_t written = 0;
  EXPECT_EQ(driver.FT_SetBreakOn(handle), d2xx::kOk);
  afterBreakEdge();
  EXPECT_EQ(driver.FT_SetBreakOff(handle), d2xx::kOk);
  afterBreakEdge();
  EXPECT_EQ(driver.FT_Write(handle, &startCode, 1, &written), d2xx::kOk);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(driver.FT_Write(handle, slots.data(), kSlots, &written), d2xx::kOk);
  EXPECT_EQ(written, kSlots);
}

template <typename Driver>
void SendFrame(Driver& driver, d2xx::Handle handle, std::uint8_t startCode, const Slots& slots) {
  SendFrame(driver, handle, startCode, slots, [] {});
}

} // namespace virtual_interface::testing

#endif
