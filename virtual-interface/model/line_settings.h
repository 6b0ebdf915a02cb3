// The serial settings of the device's transmit line and what they mean for line time.
#ifndef VIRTUAL_INTERFACE_LINE_SETTINGS_H
#define VIRTUAL_INTERFACE_LINE_SETTINGS_H

#include <cstdint>

#include "host.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

// What the device starts with when it powers up: 9600 baud, 8 data bits, 1 stop bit, no
// parity, no flow control.
VirtualInterfaceLineSettings PowerOnLineSettings();

// FT_SetDataCharacteristics's arguments: word length in bits, 2 for two stop bits (anything
// else is one), a parity code (VI_PARITY_NONE or one parity bit).
void SetDataCharacteristics(VirtualInterfaceLineSettings& settings, std::uint8_t wordLength,
                            std::uint8_t stopBits, std::uint8_t parity);

// How long `bytes` characters take on the line at these settings.
Nanoseconds LineTimeOf(const VirtualInterfaceLineSettings& settings, std::uint64_t bytes);

} // namespace virtual_interface

#endif
