// The VirtualInterfaceControl export: the control table of virtual_interface_control.h over
// the process's virtual interface.
#include "entry_point.h"
#include "instance.h"
#include "virtual_interface_control.h"

namespace virtual_interface::win32 {
namespace {

// Asked for at each call, since the model is made only when the DLL is attached, while the table
// is a constant.
VirtualInterface& Model() { return TheVirtualInterface(); }

// Numbers outside the list are ignored rather than trusted as an index.
bool IsEntryPoint(std::uint32_t number) { return number < kEntryPointCount; }

// A refusal leaves records, faults and holds in place; the handle has to be closed before trying
// again.
int Reset() { return Model().Reset() ? VI_RESET_DONE : VI_RESET_REFUSED_HANDLE_OPEN; }

void SetControlCallTimeNs(std::uint64_t nanoseconds) { Model().SetControlCallTime(nanoseconds); }

// The check must come before the cast, because the model uses entry points as array indexes. A
// dropped number is not reported to the caller. The status is passed on as given.
void FailAlways(std::uint32_t entryPoint, std::uint32_t status) {
  if (IsEntryPoint(entryPoint)) Model().FailAlways(static_cast<EntryPoint>(entryPoint), status);
}

void FailNext(std::uint32_t entryPoint, std::uint32_t count, std::uint32_t status) {
  if (IsEntryPoint(entryPoint)) {
    Model().FailNext(static_cast<EntryPoint>(entryPoint), count, status);
  }
}

void FailAfter(std::uint32_t entryPoint, std::uint32_t succeedFirst, std::uint32_t count,
               std::uint32_t status) {
  if (IsEntryPoint(entryPoint)) {
    Model().FailAfter(static_cast<EntryPoint>(entryPoint), succeedFirst, count, status);
  }
}

// Reads the host's clock without taking the model's lock, so it does not wait for a call being
// handled.
std::uint64_t ReadClockNs() { return Model().ClockNow(); }

void SetHoldNs(std::uint32_t entryPoint, std::uint64_t nanoseconds) {
  if (IsEntryPoint(entryPoint)) Model().SetHold(static_cast<EntryPoint>(entryPoint), nanoseconds);
}

void ClearFault(std::uint32_t entryPoint) {
  if (IsEntryPoint(entryPoint)) Model().ClearFault(static_cast<EntryPoint>(entryPoint));
}

// Any value but 0 means plugged in, so 2 and -1 act as 1 does.
void SetDevicePresent(int present) { Model().SetDevicePresent(present != 0); }

void UnplugAtTheNextBreak() { Model().UnplugAtTheNextBreak(); }

// Writes straight through the pointer, which must not be null; the same holds for the other Read
// functions that fill a caller's struct.
void ReadCounters(VirtualInterfaceCounters* counters) { *counters = Model().Counters(); }

void ReadLineSettings(VirtualInterfaceLineSettings* settings) {
  *settings = Model().LineSettings();
}

// Returns 0 for a number not yet recorded or already overwritten, and then leaves `*frame` as it
// was.
int ReadFrame(std::uint64_t number, VirtualInterfaceFrame* frame) {
  return Model().ReadFrame(number, *frame) ? 1 : 0;
}

int ReadCall(std::uint64_t number, VirtualInterfaceCall* call) {
  return Model().ReadCall(number, *call) ? 1 : 0;
}

int ReadWrite(std::uint64_t number, VirtualInterfaceWrite* write) {
  return Model().ReadWrite(number, *write) ? 1 : 0;
}

// Filled by position, so the order must follow the struct in virtual_interface_control.h. No two
// of these functions share a signature, so a swapped pair does not compile.
const VirtualInterfaceControlTable kControlTable = {
    VI_CONTROL_VERSION,
    sizeof(VirtualInterfaceControlTable),
    &Reset,
    &SetControlCallTimeNs,
    &FailAlways,
    &FailNext,
    &ClearFault,
    &SetDevicePresent,
    &ReadCounters,
    &ReadLineSettings,
    &ReadFrame,
    &ReadCall,
    &ReadWrite,
    &FailAfter,
    &ReadClockNs,
    &SetHoldNs,
    &UnplugAtTheNextBreak,
};

} // namespace
} // namespace virtual_interface::win32

// The table is static: the caller does not free it, and must not use it or its functions once the
// DLL is unloaded.
extern "C" const VirtualInterfaceControlTable* VIRTUAL_INTERFACE_CALL VirtualInterfaceControl() {
  return &virtual_interface::win32::kControlTable;
}
