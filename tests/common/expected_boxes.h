// The library's boxes as the tests expect to see them, "title / text", each written out whole
// here, never taken from the library or made the way it makes them, so that a changed text
// fails a test. The core's tests (natively, on the fakes) and the DLL's tests (under Wine)
// expect the same texts from this one table.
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

// The write-error boxes end with the handle of the failed write, which the library shows as a
// signed number of its pointer width. They are written out for each handle the tests meet, as
// the driver hands it out, in one table for the 32-bit build and one for the 64-bit builds
// (natively and win64): a 64-bit handle above 4 GiB shows whole, and a 32-bit one at or above
// 0x80000000 shows negative.
struct WriteErrorBoxes {
  std::uint64_t handle;
  const char* startCodeWriteFailed;
  const char* slotsWriteFailed;
};
#if UINTPTR_MAX > UINT32_MAX
inline constexpr WriteErrorBoxes kWriteErrorBoxes[] = {
    // The fake driver's first handle after a reset.
    {0x1000'8000'1010,
     "Inside the Thread / Error sending the start code \rValor hwnd = 17594333532176",
     "Inside the Thread / Error sending the DmxArray \rValor hwnd = 17594333532176"},
    // The virtual interface's first handle after loading.
    {0x5649'D649'0010,
     "Inside the Thread / Error sending the start code \rValor hwnd = 94875127709712",
     "Inside the Thread / Error sending the DmxArray \rValor hwnd = 94875127709712"},
};
#else
inline constexpr WriteErrorBoxes kWriteErrorBoxes[] = {
    // The virtual interface's first handle after loading.
    {0xD649'0010,
     "Inside the Thread / Error sending the start code \rValor hwnd = -699858928",
     "Inside the Thread / Error sending the DmxArray \rValor hwnd = -699858928"},
};
#endif

// A handle missing from the table gives a text no box has, which names it.
inline std::string WriteErrorBox(std::uint64_t handle, const char* WriteErrorBoxes::*text) {
  for (const WriteErrorBoxes& boxes : kWriteErrorBoxes) {
    if (boxes.handle == handle) {
      return boxes.*text;
    }
  }
  return "(no write-error box is written out for handle " + std::to_string(handle) + ")";
}
inline std::string StartCodeWriteFailed(std::uint64_t handle) {
  return WriteErrorBox(handle, &WriteErrorBoxes::startCodeWriteFailed);
}
inline std::string SlotsWriteFailed(std::uint64_t handle) {
  return WriteErrorBox(handle, &WriteErrorBoxes::slotsWriteFailed);
}

// The setters' confirmations, for each value the tests store.
inline const std::string kRateChangedTo0 = "Change Rate Value / Changed to 0";
inline const std::string kRateChangedToMinus5 = "Change Rate Value / Changed to -5";
inline const std::string kRateChangedTo200 = "Change Rate Value / Changed to 200";
inline const std::string kRateChangedTo1000 = "Change Rate Value / Changed to 1000";
inline const std::string kStartCodeChangedTo44 = "Change StartCode Value / Changed to 44";
inline const std::string kStartCodeChangedTo200 = "Change StartCode Value / Changed to 200";
inline const std::string kStartCodeChangedTo255 = "Change StartCode Value / Changed to 255";

// The confirmation of any value, for the core's fuzzer, whose model meets every value the
// library may store; the tests expect the texts above.
inline std::string RateChanged(std::int32_t milliseconds) {
  return "Change Rate Value / Changed to " + std::to_string(milliseconds);
}
inline std::string StartCodeChanged(std::uint8_t stored) {
  return "Change StartCode Value / Changed to " + std::to_string(unsigned{stored});
}

} // namespace expected

#endif
