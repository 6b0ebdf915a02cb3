// The slice of FTDI's D2XX driver API (FTD2XX.DLL) that Lumivar uses, declared here from the
// driver's published calling interface. The same list serves the library's binding, its
// native fakes and the virtual interface that stands in for the driver in tests.
#ifndef LUMIVAR_D2XX_H
#define LUMIVAR_D2XX_H

#include <cstdint>

// D2XX entry points use the system calling convention: stdcall on 32-bit Windows. 64-bit
// Windows and native builds (tests on Linux) have only one convention, where the compiler
// ignores the keyword or it falls away.
#if defined(_WIN32)
#define D2XX_API __stdcall
#else
#define D2XX_API
#endif

namespace d2xx {

using Handle = void*;         // FT_HANDLE: as wide as a pointer
using Status = std::uint32_t; // FT_STATUS: 0 is success, anything else a failure

// Status values the virtual interface gives back; callers only test for kOk.
constexpr Status kOk = 0;
constexpr Status kInvalidHandle = 1;
constexpr Status kDeviceNotFound = 2;
constexpr Status kDeviceNotOpened = 3;
constexpr Status kIoError = 4;

// Argument values of the calls Lumivar makes.
constexpr std::uint8_t kBits8 = 8;
constexpr std::uint8_t kStopBits2 = 2;
constexpr std::uint8_t kParityNone = 0;
constexpr std::uint16_t kFlowNone = 0;
constexpr std::uint32_t kPurgeRx = 1;
constexpr std::uint32_t kPurgeTx = 2;

} // namespace d2xx

// X(name, return type, parameter list): every entry point Lumivar calls, in one list, so that
// the function types, the binding table and the virtual interface's exports cannot drift apart.
#define D2XX_ENTRY_POINTS(X)                                                                       \
  X(FT_Open, (int deviceNumber, d2xx::Handle * handle))                                           \
  X(FT_Close, (d2xx::Handle handle))                                                              \
  X(FT_ResetDevice, (d2xx::Handle handle))                                                        \
  X(FT_SetBaudRate, (d2xx::Handle handle, std::uint32_t baudRate))                                \
  X(FT_SetDataCharacteristics,                                                                    \
    (d2xx::Handle handle, std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity))    \
  X(FT_SetFlowControl,                                                                            \
    (d2xx::Handle handle, std::uint16_t flowControl, std::uint8_t xonChar, std::uint8_t xoffChar)) \
  X(FT_ClrRts, (d2xx::Handle handle))                                                             \
  X(FT_Purge, (d2xx::Handle handle, std::uint32_t mask))                                          \
  X(FT_SetBreakOn, (d2xx::Handle handle))                                                         \
  X(FT_SetBreakOff, (d2xx::Handle handle))                                                        \
  X(FT_Write, (d2xx::Handle handle, const void* buffer, std::uint32_t bytesToWrite,               \
               std::uint32_t* bytesWritten))

namespace d2xx {
// `params` is the parenthesised parameter list itself.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define D2XX_DECLARE_FUNCTION_TYPE(name, params) using name##_Fn = Status(D2XX_API*) params;
D2XX_ENTRY_POINTS(D2XX_DECLARE_FUNCTION_TYPE)
#undef D2XX_DECLARE_FUNCTION_TYPE
} // namespace d2xx

#endif
