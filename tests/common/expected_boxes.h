// The library's boxes as the tests expect to see them, "title / text", written out here
// rather than taken from the library so that a changed text fails a test.
#ifndef LUMIVAR_TESTS_EXPECTED_BOXES_H
#define LUMIVAR_TESTS_EXPECTED_BOXES_H

#include <cstdint>
#include <string>

namespace expected {

inline const std::string kBanner =
    "Interface Correctly Detected... / "
    "Lumivar, the driver of your USB-DMX512 interface\r\r(written by the Lumivar developers)";
inline const std::string kReady = "Info / Ready to create Lumivar Thread";
inline const std::string kClosed = "Info / Lumivar Closed";
inline const std::string kCloseFailed = "Info / Close Failed";
inline const std::string kDriverLoadFailed = "Open FTD2XX.DLL / ERROR Opening FTD2XX.DLL";
inline const std::string kCopyDriver = "Error / Please copy FTD2XX.dll in this folder.";
inline const std::string kOpenFailed = "Info / Open Failed!";
// The set-up steps after the open, in their order.
inline const std::string kResetFailed = "Info / Failed To Reset Device!";
inline const std::string kBaudRateFailed = "Info / Failed To Set Baud Rate!";
inline const std::string kDataCharacteristicsFailed = "Info / Failed To Set Data Characteristics!";
inline const std::string kFlowControlFailed = "Info / Failed to set flow control!";
inline const std::string kRtsFailed = "Info / Failed to set RS485 to send!";
inline const std::string kPurgeTxFailed = "Info / Failed to purge TX buffer!";
inline const std::string kPurgeRxFailed = "Info / Failed to purge RX buffer!";
inline const std::string kThreadStartFailed = "Error / Could not start the DMX sending thread.";
inline const std::string kQuestion = "Lumivar Sending Lost! / Let's try to reconnect?";
inline const std::string kReconnect =
    "Trying to reconnect / Please check the connection of the\rLumivar interface and press the "
    "button.";
inline const std::string kDisabled = "Info / Lumivar interface disabled!";

// The handle read as a signed number of the library's pointer width (32 bits in the 32-bit
// library, 64 in the 64-bit one and natively), as the write-error boxes show it; the tests
// are built as the library is.
inline std::string HandleText(std::uint64_t handle) {
  return std::to_string(static_cast<std::intptr_t>(static_cast<std::uintptr_t>(handle)));
}
inline std::string StartCodeWriteFailed(std::uint64_t handle) {
  return "Inside the Thread / Error sending the start code \rValor hwnd = " + HandleText(handle);
}
inline std::string SlotsWriteFailed(std::uint64_t handle) {
  return "Inside the Thread / Error sending the DmxArray \rValor hwnd = " + HandleText(handle);
}

// The setters' confirmations, with the value stored.
inline std::string RateChanged(std::int32_t milliseconds) {
  return "Change Rate Value / Changed to " + std::to_string(milliseconds);
}
inline std::string StartCodeChanged(std::uint8_t stored) {
  return "Change StartCode Value / Changed to " + std::to_string(unsigned{stored});
}

} // namespace expected

#endif
