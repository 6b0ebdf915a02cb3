// The eleven entry points of the model and the path every call takes through it.
#include <algorithm>

#include "virtual_interface.h"

namespace virtual_interface {

// One call while the model handles it: its record, and the line time it takes.
class VirtualInterface::CallInProgress {
public:
  // Both moments are on the line clock; end equals the new lineFreeAt_, so the next call may start
  // exactly there.
  struct LineSpan {
    Nanoseconds start;
    Nanoseconds end;
  };

  // Both references point at state shared between calls, so an instance must not outlive the lock
  // that Call holds.
  CallInProgress(VirtualInterfaceCall& record, Nanoseconds& lineFreeAt)
      : record_(record), lineFreeAt_(lineFreeAt) {}

  // Takes `length` of line time from `delay` after the call's entry, or from the end of the
  // previous call's line time if that is later (the line carries one thing at a time). Once a
  // call.
  LineSpan TakeLineTime(Nanoseconds length, Nanoseconds delay = 0) {
    // With an entry at 1000 and a delay of 500, a line free at 1200 gives a start of 1500, while a
    // line busy until 3000 gives 3000.
    const Nanoseconds start = std::max(record_.entryNs + delay, lineFreeAt_);
    lineFreeAt_ = start + length;
    record_.exitNs = lineFreeAt_;
    tookLineTime_ = true;
    return {start, lineFreeAt_};
  }
  bool TookLineTime() const { return tookLineTime_; }

  EntryPoint Entry() const { return static_cast<EntryPoint>(record_.entryPoint); }
  VirtualInterfaceCall& Record() { return record_; }

private:
  VirtualInterfaceCall& record_;
  Nanoseconds& lineFreeAt_;
  bool tookLineTime_ = false;
};

// Runs `work` under the lock, which settles the outcome and the line time at once, then releases
// the lock and makes the caller wait until that time has passed. The lock is taken a second time
// only to note the return.
template <typename Work>
d2xx::Status VirtualInterface::Call(EntryPoint entryPoint, const CallArguments& arguments,
                                    Work&& work) {
  // Built before the lock is taken and destroyed on return, so its lifetime also covers the wait
  // for the lock and the wait for the line.
  const OverlapDetector::InFlight inFlight(overlaps_);
  // Read before locking, so time spent blocked behind another caller counts as part of this call.
  const Nanoseconds entered = host_.Now();
  d2xx::Status status = d2xx::kOk;
  Nanoseconds exit = 0;
  std::uint64_t number = 0;
  {
    // The inner block ends this lock before WaitUntil; Host requires that it is never held while
    // waiting.
    const Lock lock(host_);
    VirtualInterfaceCall& record =
        LogCall(recording_.calls, entryPoint, arguments, entered, host_.CurrentThreadId());
    if (inFlight.Overlapped()) {
      record.flags |= VI_CALL_OVERLAPPED;
      ++recording_.overlappingCalls;
    }
    if (detachedAtProcessEnd_) {
      record.flags |= VI_CALL_AFTER_DETACH;
      ++recording_.callsAfterDetach;
    }
    CallInProgress call(record, lineFreeAt_);
    status = work(call);
    // Work that did not claim line time itself, including work that was refused, is charged one
    // control call here. This also guarantees that exitNs is set before it is read below.
    if (!call.TookLineTime()) call.TakeLineTime(controlCallTime_);
    record.status = status;
    // A hold keeps the caller after the line time, as a slow driver or USB stack would.
    exit = record.exitNs + holds_[IndexOf(entryPoint)];
    // The record reference must not be used once the lock is released, so only the number is
    // carried across the wait.
    number = record.number;
  }
  host_.WaitUntil(exit);
  const Nanoseconds returned = host_.Now();
  const Lock lock(host_);
  // Other threads may have logged calls during the wait, so the record is looked up again; if the
  // ring no longer has it, the return time is dropped.
  if (VirtualInterfaceCall* record = recording_.calls.Find(number)) {
    record->returnNs = returned;
  }
  return status;
}

// Puts the checks shared by the entry points that take a handle in front of `work`. They run
// inside Call, so a refused call is still logged and still takes line time.
template <typename Work>
d2xx::Status VirtualInterface::CallOnHandle(EntryPoint entryPoint, const CallArguments& arguments,
                                            d2xx::Handle handle, Work&& work) {
  return Call(entryPoint, arguments, [&](CallInProgress& call) -> d2xx::Status {
    // Must come before StateOf, so that an unplug planned for this entry point already affects
    // this call.
    UnplugIfPlannedAt(entryPoint);
    const HandleState state = device_.StateOf(reinterpret_cast<std::uintptr_t>(handle));
    // Tested before the planned fault, so a call on a stale handle does not use one up: with one
    // failure planned, it gets kInvalidHandle and the next call on the open handle gets the fault.
    if (state == HandleState::kNotOpen) {
      call.Record().flags |= VI_CALL_HANDLE_NOT_OPEN;
      ++recording_.callsOnHandleNotOpen;
      return d2xx::kInvalidHandle;
    }
    if (const std::optional<d2xx::Status> fault = PlannedFault(call)) return *fault;
    // FT_Close still goes through on an unplugged handle because Device::Open refuses as long as a
    // holder is set, even after the device is plugged back in.
    if (state == HandleState::kUnplugged && entryPoint != EntryPoint::FT_Close) {
      return d2xx::kIoError;
    }
    return work(call);
  });
}

// Take counts the call against the plan, so this may run only once per call.
std::optional<d2xx::Status> VirtualInterface::PlannedFault(CallInProgress& call) {
  const std::optional<d2xx::Status> fault = faults_.Take(call.Entry());
  if (fault) call.Record().flags |= VI_CALL_FAULT_INJECTED;
  return fault;
}

d2xx::Status VirtualInterface::FT_Open(int deviceNumber, d2xx::Handle* handle) {
  return Call(EntryPoint::FT_Open, ArgumentsOf(deviceNumber, handle),
              [&](CallInProgress& call) -> d2xx::Status {
                // Goes through Call directly, as there is no handle to check yet, and therefore
                // has to ask for its planned fault itself.
                if (const std::optional<d2xx::Status> fault = PlannedFault(call)) return *fault;
                // Checked before device_.Open; otherwise the device would be held by a handle
                // value that the caller never received.
                if (handle == nullptr) return d2xx::kIoError;
                std::uintptr_t opened = 0;
                const d2xx::Status status = device_.Open(deviceNumber, opened);
                if (status != d2xx::kOk) return status;
                *handle = reinterpret_cast<d2xx::Handle>(opened);
                call.Record().result = opened;
                return d2xx::kOk;
              });
}

// The line settings and a break in progress survive the close. A planned fault returns before this
// work runs, so the handle then stays open.
d2xx::Status VirtualInterface::FT_Close(d2xx::Handle handle) {
  return CallOnHandle(EntryPoint::FT_Close, ArgumentsOf(handle), handle, [&](CallInProgress&) {
    device_.Close();
    line_.DeviceCloses();
    return d2xx::kOk;
  });
}

d2xx::Status VirtualInterface::FT_ResetDevice(d2xx::Handle handle) {
  // The line settings stay as they are: only powering up brings back the defaults.
  return CallOnHandle(EntryPoint::FT_ResetDevice, ArgumentsOf(handle), handle,
                      [](CallInProgress&) { return d2xx::kOk; });
}

// A refused rate leaves the previous one in force.
d2xx::Status VirtualInterface::FT_SetBaudRate(d2xx::Handle handle, std::uint32_t baudRate) {
  return CallOnHandle(EntryPoint::FT_SetBaudRate, ArgumentsOf(handle, baudRate), handle,
                      [&](CallInProgress&) {
                        // No line can run at 0 baud; the driver's caller gets a failure.
                        if (baudRate == 0) return d2xx::kIoError;
                        recording_.settings.baudRate = baudRate;
                        return d2xx::kOk;
                      });
}

d2xx::Status VirtualInterface::FT_SetDataCharacteristics(d2xx::Handle handle,
                                                         std::uint8_t wordLength,
                                                         std::uint8_t stopBits,
                                                         std::uint8_t parity) {
  return CallOnHandle(EntryPoint::FT_SetDataCharacteristics,
                      ArgumentsOf(handle, wordLength, stopBits, parity), handle,
                      [&](CallInProgress&) {
                        SetDataCharacteristics(recording_.settings, wordLength, stopBits, parity);
                        return d2xx::kOk;
                      });
}

// The three values are recorded as given, without a range check.
d2xx::Status VirtualInterface::FT_SetFlowControl(d2xx::Handle handle, std::uint16_t flowControl,
                                                 std::uint8_t xonChar, std::uint8_t xoffChar) {
  return CallOnHandle(EntryPoint::FT_SetFlowControl,
                      ArgumentsOf(handle, flowControl, xonChar, xoffChar), handle,
                      [&](CallInProgress&) {
                        recording_.settings.flowControl = flowControl;
                        recording_.settings.xonChar = xonChar;
                        recording_.settings.xoffChar = xoffChar;
                        return d2xx::kOk;
                      });
}

d2xx::Status VirtualInterface::FT_ClrRts(d2xx::Handle handle) {
  return CallOnHandle(EntryPoint::FT_ClrRts, ArgumentsOf(handle), handle, [&](CallInProgress&) {
    recording_.settings.rtsCleared = 1;
    return d2xx::kOk;
  });
}

// The two bits are counted independently: a mask with both raises both counters, and one with
// neither succeeds without counting.
d2xx::Status VirtualInterface::FT_Purge(d2xx::Handle handle, std::uint32_t mask) {
  return CallOnHandle(EntryPoint::FT_Purge, ArgumentsOf(handle, mask), handle,
                      [&](CallInProgress&) {
                        if (mask & d2xx::kPurgeRx) ++recording_.settings.receivePurges;
                        if (mask & d2xx::kPurgeTx) ++recording_.settings.transmitPurges;
                        return d2xx::kOk;
                      });
}

d2xx::Status VirtualInterface::FT_SetBreakOn(d2xx::Handle handle) {
  // The line goes into break once the call's time has elapsed.
  return CallOnHandle(EntryPoint::FT_SetBreakOn, ArgumentsOf(handle), handle,
                      [&](CallInProgress& call) {
                        // Claims the line time here because the break needs its end: entered at
                        // 1000 on a free line with a control time of 200, it begins at 1200. Call
                        // then sees the time as taken and adds no second charge.
                        line_.BreakBegins(call.TakeLineTime(controlCallTime_).end);
                        return d2xx::kOk;
                      });
}

d2xx::Status VirtualInterface::FT_SetBreakOff(d2xx::Handle handle) {
  // The line leaves the break once the call's time has elapsed.
  return CallOnHandle(EntryPoint::FT_SetBreakOff, ArgumentsOf(handle), handle,
                      [&](CallInProgress& call) {
                        // Later calls cannot start before this end, so a following write never
                        // precedes the end of the break.
                        line_.BreakEnds(call.TakeLineTime(controlCallTime_).end);
                        return d2xx::kOk;
                      });
}

d2xx::Status VirtualInterface::FT_Write(d2xx::Handle handle, const void* buffer,
                                        std::uint32_t bytesToWrite, std::uint32_t* bytesWritten) {
  return CallOnHandle(EntryPoint::FT_Write, ArgumentsOf(handle, buffer, bytesToWrite, bytesWritten),
                      handle, [&](CallInProgress& call) {
                        // A null buffer is accepted with a count of zero, since Carry then reads
                        // nothing. A refused write leaves *bytesWritten untouched.
                        if (buffer == nullptr && bytesToWrite > 0) return d2xx::kIoError;
                        const Nanoseconds length = LineTimeOf(recording_.settings, bytesToWrite);
                        // The transfer delay counts from the call's entry, so it runs alongside an
                        // earlier call's line time and shows only when the line would otherwise be
                        // idle.
                        const Nanoseconds start =
                            call.TakeLineTime(length, kWriteTransferTime).start;
                        line_.Carry(call.Record().number, start, recording_.settings,
                                    static_cast<const std::uint8_t*>(buffer), bytesToWrite);
                        call.Record().result = bytesToWrite;
                        if (bytesWritten != nullptr) *bytesWritten = bytesToWrite;
                        return d2xx::kOk;
                      });
}

} // namespace virtual_interface
