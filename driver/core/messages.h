// Every text the library shows, exactly as the user sees it. "\r" is the line break of the
// system's message boxes.
#ifndef LUMIVAR_MESSAGES_H
#define LUMIVAR_MESSAGES_H

namespace lumivar::messages {

// Titles
constexpr const char* kInfo = "Info";
constexpr const char* kError = "Error";
constexpr const char* kOpenDriverTitle = "Open FTD2XX.DLL";
constexpr const char* kDetectedTitle = "Interface Correctly Detected...";
constexpr const char* kInsideThreadTitle = "Inside the Thread";
constexpr const char* kSendingLostTitle = "Lumivar Sending Lost!";
constexpr const char* kReconnectTitle = "Trying to reconnect";
constexpr const char* kChangeRateTitle = "Change Rate Value";
constexpr const char* kChangeStartCodeTitle = "Change StartCode Value";

// Loading the driver
constexpr const char* kDriverLoadFailed = "ERROR Opening FTD2XX.DLL";
constexpr const char* kCopyDriver = "Please copy FTD2XX.dll in this folder.";

// Set-up of the interface, one text per step
constexpr const char* kOpenFailed = "Open Failed!";
constexpr const char* kResetFailed = "Failed To Reset Device!";
constexpr const char* kBaudRateFailed = "Failed To Set Baud Rate!";
constexpr const char* kDataCharacteristicsFailed = "Failed To Set Data Characteristics!";
constexpr const char* kFlowControlFailed = "Failed to set flow control!";
constexpr const char* kRtsFailed = "Failed to set RS485 to send!";
constexpr const char* kPurgeTxFailed = "Failed to purge TX buffer!";
constexpr const char* kPurgeRxFailed = "Failed to purge RX buffer!";
constexpr const char* kBanner =
    "Lumivar, the driver of your USB-DMX512 interface\r\r(written by the Lumivar developers)";

// Starting the sender
constexpr const char* kReadyToStart = "Ready to create Lumivar Thread";
constexpr const char* kThreadStartFailed = "Could not start the DMX sending thread.";

// Closing
constexpr const char* kClosed = "Lumivar Closed";
constexpr const char* kCloseFailed = "Close Failed";

// The sender; the write errors end with the handle's value in decimal
constexpr const char* kStartCodeWriteFailed = "Error sending the start code \rValor hwnd = ";
constexpr const char* kSlotsWriteFailed = "Error sending the DmxArray \rValor hwnd = ";
constexpr const char* kAskReconnect = "Let's try to reconnect?";
constexpr const char* kCheckConnection =
    "Please check the connection of the\rLumivar interface and press the button.";
constexpr const char* kDisabled = "Lumivar interface disabled!";

// The setters' confirmation, followed by the stored value
constexpr const char* kChangedTo = "Changed to ";

} // namespace lumivar::messages

#endif
