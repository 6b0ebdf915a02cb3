// The virtual interface: one emulated USB-to-DMX device behind the eleven driver entry
// points, with the line it drives, a record of everything, planned faults and a count of
// what a caller must never do. Portable: the system is reached only through Host.
//
// Safe to call from any number of threads. Each call is handled under the host's lock and
// then waits out its line time outside it, so reads from other threads are never held up
// for long, and overlapping calls really do overlap (and are counted).
//
// A call is handled in this order: an unplug planned for the next break is done first, as
// FT_SetBreakOn enters; then an open handle is checked (a call on a handle that is not open
// fails with kInvalidHandle and is counted), then a planned fault, then the device's state
// (an unplugged handle fails with kIoError, except FT_Close), then the call does its work. A
// failed call changes nothing. What the line carries is recorded when the call is handled,
// with the times at which the line carries it, so a reader may see a call's record and
// effect while the call is still waiting out its line time.
#ifndef VIRTUAL_INTERFACE_VIRTUAL_INTERFACE_H
#define VIRTUAL_INTERFACE_VIRTUAL_INTERFACE_H

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "call_log.h"
#include "d2xx.h"
#include "device.h"
#include "entry_point.h"
#include "fault_plan.h"
#include "host.h"
#include "line_recorder.h"
#include "overlap_detector.h"
#include "recording.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

constexpr Nanoseconds kDefaultControlCallTime = 250'000;
// A write's bytes reach the chip through a USB bulk transfer before the chip can shift them
// out: on a full-speed bus about a tenth of a millisecond, at the soonest. After a break the
// line marks through the transfer, so no caller sees a shorter mark after break than this.
constexpr Nanoseconds kWriteTransferTime = VI_WRITE_TRANSFER_NS;

class VirtualInterface {
public:
  // `host` must outlive the model. The model is large (its rings): keep it on the heap.
  // The rings of recording_ are not zeroed up front (ring.h).
  // cppcheck-suppress uninitMemberVar
  explicit VirtualInterface(Host& host) : host_(host) {}
  VirtualInterface(const VirtualInterface&) = delete;
  VirtualInterface& operator=(const VirtualInterface&) = delete;

  // The driver's entry points, named and typed as the driver exports them.
  d2xx::Status FT_Open(int deviceNumber, d2xx::Handle* handle);
  d2xx::Status FT_Close(d2xx::Handle handle);
  d2xx::Status FT_ResetDevice(d2xx::Handle handle);
  d2xx::Status FT_SetBaudRate(d2xx::Handle handle, std::uint32_t baudRate);
  d2xx::Status FT_SetDataCharacteristics(d2xx::Handle handle, std::uint8_t wordLength,
                                         std::uint8_t stopBits, std::uint8_t parity);
  d2xx::Status FT_SetFlowControl(d2xx::Handle handle, std::uint16_t flowControl,
                                 std::uint8_t xonChar, std::uint8_t xoffChar);
  d2xx::Status FT_ClrRts(d2xx::Handle handle);
  d2xx::Status FT_Purge(d2xx::Handle handle, std::uint32_t mask);
  d2xx::Status FT_SetBreakOn(d2xx::Handle handle);
  d2xx::Status FT_SetBreakOff(d2xx::Handle handle);
  d2xx::Status FT_Write(d2xx::Handle handle, const void* buffer, std::uint32_t bytesToWrite,
                        std::uint32_t* bytesWritten);

  // The control operations, as described in virtual_interface_control.h.
  bool Reset(); // false, changing nothing, while a handle holds the device
  void SetControlCallTime(Nanoseconds length);
  void SetHold(EntryPoint entryPoint, Nanoseconds length);
  // Tells `observer` of everything the line carries from now on (see LineRecorder).
  void ObserveLine(LineObserver* observer);
  void FailAlways(EntryPoint entryPoint, d2xx::Status status);
  void FailNext(EntryPoint entryPoint, std::uint32_t count, d2xx::Status status);
  void FailAfter(EntryPoint entryPoint, std::uint32_t succeedFirst, std::uint32_t count,
                 d2xx::Status status);
  void ClearFault(EntryPoint entryPoint);
  void SetDevicePresent(bool present);
  void UnplugAtTheNextBreak();
  // The process's end has detached the DLL: every call from now on is counted as a violation
  // (the model still answers it, as Wine's loader lets it be called).
  void DetachedAtProcessEnd();

  Nanoseconds ClockNow() { return host_.Now(); }
  VirtualInterfaceCounters Counters();
  VirtualInterfaceLineSettings LineSettings();
  bool ReadFrame(std::uint64_t number, VirtualInterfaceFrame& frame);
  bool ReadCall(std::uint64_t number, VirtualInterfaceCall& call);
  bool ReadWrite(std::uint64_t number, VirtualInterfaceWrite& write);

private:
  class CallInProgress;
  using Lock = std::lock_guard<Host>;

  // Runs one call: notes an overlap, logs the call, lets `work` do it and give its status
  // under the lock, then waits out the call's line time. `work` takes line time itself when
  // it needs the moments (FT_Write, the breaks); otherwise the call takes the control-call
  // time.
  template <typename Work>
  d2xx::Status Call(EntryPoint entryPoint, const CallArguments& arguments, Work&& work);
  // The same for a call on a handle: checks the handle, planned faults and the device first.
  template <typename Work>
  d2xx::Status CallOnHandle(EntryPoint entryPoint, const CallArguments& arguments,
                            d2xx::Handle handle, Work&& work);
  // The status of a planned fault for this call, if one is due; marks the call.
  std::optional<d2xx::Status> PlannedFault(CallInProgress& call);
  // The device has just been plugged back in.
  void PowerOn();
  // Pulls the device out if an unplug is planned for the break that `entryPoint` begins.
  void UnplugIfPlannedAt(EntryPoint entryPoint);

  Host& host_;
  OverlapDetector overlaps_;
  Device device_;
  FaultPlan faults_;
  Nanoseconds controlCallTime_ = kDefaultControlCallTime;
  std::array<Nanoseconds, kEntryPointCount> holds_{};
  Nanoseconds lineFreeAt_ = 0; // end of the line time of the latest call
  bool unplugAtTheNextBreak_ = false;
  bool detachedAtProcessEnd_ = false;
  Recording recording_;
  LineRecorder line_{recording_.line};
};

} // namespace virtual_interface

#endif
