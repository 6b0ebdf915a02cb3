// How long a write takes on the line: its bytes' USB transfer, then the character time per
// byte at the settings set so far (start bit + data bits + parity bit + stop bits, at the baud
// rate).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model_fixture.h"

namespace virtual_interface::testing {
namespace {

struct LineTimeCase {
  const char* name;
  std::function<void(VirtualInterface&, d2xx::Handle)> setUp;
  Nanoseconds writeOf512Bytes;
};

void PrintTo(const LineTimeCase& c, std::ostream* out) { *out << c.name; }

void SetLine(VirtualInterface& device, d2xx::Handle handle, std::uint32_t baudRate,
             std::uint8_t dataBits, std::uint8_t stopBits, std::uint8_t parity) {
  ASSERT_EQ(device.FT_SetBaudRate(handle, baudRate), d2xx::kOk);
  ASSERT_EQ(device.FT_SetDataCharacteristics(handle, dataBits, stopBits, parity), d2xx::kOk);
}

// Stop-bit codes as FT_SetDataCharacteristics takes them: 2 is two stop bits, 0 one.
constexpr std::uint8_t kOneStopBit = 0;
constexpr std::uint8_t kOddParity = 1;
constexpr std::uint8_t kEvenParity = 2;

class LineTime : public ModelTest, public ::testing::WithParamInterface<LineTimeCase> {};

TEST_P(LineTime, WriteTakesTheCharacterTimeOfEveryByte) {
  const d2xx::Handle handle = Open();
  GetParam().setUp(*device, handle);
  const std::vector<std::uint8_t> bytes(512, 0x55);
  std::uint32_t written = 0;
  const Nanoseconds entered = host.Now();
  ASSERT_EQ(device->FT_Write(handle, bytes.data(), 512, &written), d2xx::kOk);

  const VirtualInterfaceCall call = LastCall();
  const Nanoseconds lineTime = kWriteTransferTime + GetParam().writeOf512Bytes;
  EXPECT_EQ(call.exitNs - call.entryNs, lineTime);
  EXPECT_EQ(host.Now() - entered, lineTime) << "the call waited it out";
}

INSTANTIATE_TEST_SUITE_P(
    VirtualInterfaceModel, LineTime,
    ::testing::Values(
        // 10 bits at 9600 baud: 1.0417 ms a byte.
        LineTimeCase{"PowerOn9600_8N1", [](VirtualInterface&, d2xx::Handle) {}, 533'333'333},
        LineTimeCase{"Dmx250000_8N2",
                     [](VirtualInterface& device, d2xx::Handle handle) {
                       SetLine(device, handle, 250000, 8, d2xx::kStopBits2, d2xx::kParityNone);
                     },
                     22'528'000},
        LineTimeCase{"Set9600_8N1",
                     [](VirtualInterface& device, d2xx::Handle handle) {
                       SetLine(device, handle, 250000, 8, d2xx::kStopBits2, d2xx::kParityNone);
                       SetLine(device, handle, 9600, 8, kOneStopBit, d2xx::kParityNone);
                     },
                     533'333'333},
        // 12 bits at 250000 baud: 48 us a byte.
        LineTimeCase{"Parity250000_8E2",
                     [](VirtualInterface& device, d2xx::Handle handle) {
                       SetLine(device, handle, 250000, 8, d2xx::kStopBits2, kEvenParity);
                     },
                     24'576'000},
        // 10 bits at 115200 baud.
        LineTimeCase{"Seven115200_7O1",
                     [](VirtualInterface& device, d2xx::Handle handle) {
                       SetLine(device, handle, 115200, 7, kOneStopBit, kOddParity);
                     },
                     44'444'444},
        // Only the baud rate set: the rest stays at 8N1.
        LineTimeCase{"BaudOnly250000",
                     [](VirtualInterface& device, d2xx::Handle handle) {
                       ASSERT_EQ(device.FT_SetBaudRate(handle, 250000), d2xx::kOk);
                     },
                     20'480'000}),
    CaseName());

class VirtualInterfaceModelLineSettings : public ModelTest {};

TEST_F(VirtualInterfaceModelLineSettings, LineTimeIsExactForTheLongestWrite) {
  // 2^32 - 1 bytes of 12 bits at 256 baud; bits times 10^9 would not fit in 64 bits.
  const std::uint64_t bits = 0xFFFFFFFFull * 12;
  const std::uint64_t nanosecondsPerBitAt256Baud = 3'906'250;
  EXPECT_EQ(VirtualInterfaceLineTimeNs(256, 12, 0xFFFFFFFFull), bits * nanosecondsPerBitAt256Baud);
}

TEST_F(VirtualInterfaceModelLineSettings, ZeroBaudIsRefused) {
  const d2xx::Handle handle = Open();
  EXPECT_EQ(device->FT_SetBaudRate(handle, 0), d2xx::kIoError);
  EXPECT_EQ(device->LineSettings().baudRate, 9600u) << "a failed call changes nothing";
}

} // namespace
} // namespace virtual_interface::testing
