/*
 * Fills in the line's serial settings and keeps bitsPerCharacter in step with them, since line
 * time is worked out from that and the baud rate. Code that changes the framing must recompute it.
 */
#include "line_settings.h"

#include "d2xx.h"

namespace virtual_interface {
namespace {

constexpr std::uint32_t kPowerOnBaudRate = 9600;
constexpr std::uint8_t kPowerOnDataBits = 8;
constexpr std::uint8_t kPowerOnStopBits = 1;

// 8 data bits, no parity and 2 stop bits make 1 + 8 + 0 + 2 = 11.
std::uint32_t BitsPerCharacter(const VirtualInterfaceLineSettings& settings) {
  const std::uint32_t startBit = 1;
  const std::uint32_t parityBit = settings.parity == VI_PARITY_NONE ? 0 : 1;
  return startBit + settings.dataBits + parityBit + settings.stopBits;
}

} // namespace

VirtualInterfaceLineSettings PowerOnLineSettings() {
  VirtualInterfaceLineSettings settings{};
  settings.baudRate = kPowerOnBaudRate;
  settings.dataBits = kPowerOnDataBits;
  settings.stopBits = kPowerOnStopBits;
  settings.parity = VI_PARITY_NONE;
  // Comes last, as it is derived from the fields above.
  settings.bitsPerCharacter = BitsPerCharacter(settings);
  return settings;
}

void SetDataCharacteristics(VirtualInterfaceLineSettings& settings, std::uint8_t wordLength,
                            std::uint8_t stopBits, std::uint8_t parity) {
  settings.dataBits = wordLength;
  // The driver's code is turned into a count, which BitsPerCharacter can add up.
  settings.stopBits = stopBits == d2xx::kStopBits2 ? 2 : 1;
  settings.parity = parity;
  settings.bitsPerCharacter = BitsPerCharacter(settings);
}

Nanoseconds LineTimeOf(const VirtualInterfaceLineSettings& settings, std::uint64_t bytes) {
  return VirtualInterfaceLineTimeNs(settings.baudRate, settings.bitsPerCharacter, bytes);
}

} // namespace virtual_interface
