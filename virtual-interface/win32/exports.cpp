// The eleven driver entry points, stdcall, exported undecorated (FTD2XX.def) and handed to
// the process's virtual interface, which takes a watcher's requests before each call and
// publishes its state after it.
#include "d2xx.h"
#include "instance.h"
#include "publication.h"

// Declared from d2xx.h's list: a definition below whose parameters drift from it is a
// conflicting declaration of a C function and does not compile.
#define VI_DECLARE_EXPORT(name, params) extern "C" d2xx::Status D2XX_API name params;
// Expands to one prototype for each entry of the list.
D2XX_ENTRY_POINTS(VI_DECLARE_EXPORT)
#undef VI_DECLARE_EXPORT

namespace {

using virtual_interface::VirtualInterface;

// Requests are taken before the call so that they already affect it: an unplug asked for by a
// watcher meets this very call. Publishing comes after it, so the counters shown include it, and
// happens for failed calls too. No lock is held across the three steps; if one were, calls from
// two threads would be serialised here and the model could not count them as overlapping.
template <typename Call> d2xx::Status Published(Call call) {
  VirtualInterface& model = virtual_interface::win32::TheVirtualInterface();
  // This is where a watcher's request gets through, so it waits for as long as the program makes
  // no driver call.
  virtual_interface::win32::TakeRequests(model);
  // Returns only after the call has waited out its line time, so the state published next may also
  // hold what other threads did meanwhile.
  const d2xx::Status status = call(model);
  virtual_interface::win32::Publish(model);
  return status;
}

} // namespace

// Capturing by reference is sound here and in the exports below, because Published runs the lambda
// before it returns, while the parameters still exist.
extern "C" d2xx::Status D2XX_API FT_Open(int deviceNumber, d2xx::Handle* handle) {
  return Published([&](VirtualInterface& model) { return model.FT_Open(deviceNumber, handle); });
}

// May still be called after this DLL's detach at process exit, so nothing on this path may depend
// on what the detach gives back only at an unload.
extern "C" d2xx::Status D2XX_API FT_Close(d2xx::Handle handle) {
  return Published([&](VirtualInterface& model) { return model.FT_Close(handle); });
}

extern "C" d2xx::Status D2XX_API FT_ResetDevice(d2xx::Handle handle) {
  return Published([&](VirtualInterface& model) { return model.FT_ResetDevice(handle); });
}

extern "C" d2xx::Status D2XX_API FT_SetBaudRate(d2xx::Handle handle, std::uint32_t baudRate) {
  return Published([&](VirtualInterface& model) { return model.FT_SetBaudRate(handle, baudRate); });
}

extern "C" d2xx::Status D2XX_API FT_SetDataCharacteristics(d2xx::Handle handle,
                                                           std::uint8_t wordLength,
                                                           std::uint8_t stopBits,
                                                           std::uint8_t parity) {
  // The three settings share one type, so the compiler would not notice two of them swapped; keep
  // the order of the declaration.
  return Published([&](VirtualInterface& model) { return model.FT_SetDataCharacteristics(handle, wordLength, stopBits, parity); });
}

extern "C" d2xx::Status D2XX_API FT_SetFlowControl(d2xx::Handle handle, std::uint16_t flowControl,
                                                   std::uint8_t xonChar, std::uint8_t xoffChar) {
  return Published([&](VirtualInterface& model) { return model.FT_SetFlowControl(handle, flowControl, xonChar, xoffChar); });
}

extern "C" d2xx::Status D2XX_API FT_ClrRts(d2xx::Handle handle) {
  return Published([&](VirtualInterface& model) { return model.FT_ClrRts(handle); });
}

extern "C" d2xx::Status D2XX_API FT_Purge(d2xx::Handle handle, std::uint32_t mask) {
  return Published([&](VirtualInterface& model) { return model.FT_Purge(handle, mask); });
}

// An unplug planned for the next break strikes inside this call, before the handle is checked, so
// the state published afterwards already shows the device as gone.
extern "C" d2xx::Status D2XX_API FT_SetBreakOn(d2xx::Handle handle) {
  return Published([&](VirtualInterface& model) { return model.FT_SetBreakOn(handle); });
}

extern "C" d2xx::Status D2XX_API FT_SetBreakOff(d2xx::Handle handle) {
  return Published([&](VirtualInterface& model) { return model.FT_SetBreakOff(handle); });
}

// A watcher's request to fail writes is aimed at this entry point alone. It is taken by whichever
// driver call comes next, and the planned failures then wait in the model for the writes.
extern "C" d2xx::Status D2XX_API FT_Write(d2xx::Handle handle, const void* buffer,
                                          std::uint32_t bytesToWrite, std::uint32_t* bytesWritten) {
  return Published([&](VirtualInterface& model) { return model.FT_Write(handle, buffer, bytesToWrite, bytesWritten); });
}
