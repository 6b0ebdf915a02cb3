// The control operations of the model.
#include "virtual_interface.h"

namespace virtual_interface {

// Each public operation here takes the host's lock for its whole body, so it never sees or leaves
// a half-made change. The setters only store plans and times for later driver calls to use, while
// the readers hand out copies, so nothing points into the model once the lock is released. PowerOn
// and UnplugIfPlannedAt take no lock themselves and count on their caller for it. Reset refuses
// while a handle holds the device, and leaves lineFreeAt_ and detachedAtProcessEnd_ as they are.
bool VirtualInterface::Reset() {
  const Lock lock(host_);
  if (device_.Holder() != 0) return false;
  recording_.Clear();
  faults_.ClearAll();
  // The result can be ignored, since clearing the recording has already put the power-on settings
  // back.
  device_.SetPresent(true);
  unplugAtTheNextBreak_ = false;
  controlCallTime_ = kDefaultControlCallTime;
  holds_ = {};
  return true;
}

void VirtualInterface::SetControlCallTime(Nanoseconds length) {
  const Lock lock(host_);
  controlCallTime_ = length;
}

void VirtualInterface::ObserveLine(LineObserver* observer) {
  const Lock lock(host_);
  line_.Observe(observer);
}

void VirtualInterface::SetHold(EntryPoint entryPoint, Nanoseconds length) {
  const Lock lock(host_);
  holds_[IndexOf(entryPoint)] = length;
}

void VirtualInterface::FailAlways(EntryPoint entryPoint, d2xx::Status status) {
  const Lock lock(host_);
  faults_.FailAlways(entryPoint, status);
}

void VirtualInterface::FailNext(EntryPoint entryPoint, std::uint32_t count, d2xx::Status status) {
  const Lock lock(host_);
  faults_.FailNext(entryPoint, count, status);
}

void VirtualInterface::FailAfter(EntryPoint entryPoint, std::uint32_t succeedFirst,
                                 std::uint32_t count, d2xx::Status status) {
  const Lock lock(host_);
  faults_.FailAfter(entryPoint, succeedFirst, count, status);
}

void VirtualInterface::ClearFault(EntryPoint entryPoint) {
  const Lock lock(host_);
  faults_.Clear(entryPoint);
}

void VirtualInterface::SetDevicePresent(bool present) {
  const Lock lock(host_);
  // PowerOn runs only when SetPresent reports true, so the settings are not put back on every
  // call.
  if (device_.SetPresent(present)) PowerOn();
}

void VirtualInterface::UnplugAtTheNextBreak() {
  const Lock lock(host_);
  unplugAtTheNextBreak_ = true;
}

void VirtualInterface::DetachedAtProcessEnd() {
  const Lock lock(host_);
  detachedAtProcessEnd_ = true;
}

void VirtualInterface::UnplugIfPlannedAt(EntryPoint entryPoint) {
  if (entryPoint != EntryPoint::FT_SetBreakOn || !unplugAtTheNextBreak_) return;
  // The plan is used up here, so a later break does not pull out a device that has been plugged in
  // again.
  unplugAtTheNextBreak_ = false;
  device_.SetPresent(false);
}

void VirtualInterface::PowerOn() {
  recording_.settings = PowerOnLineSettings();
  line_.PowerOn();
}

// One lock covers all the values, so they belong to the same moment. A total is also the number
// the next record will get: with framesTotal at 5, the newest frame is number 4.
VirtualInterfaceCounters VirtualInterface::Counters() {
  const Lock lock(host_);
  VirtualInterfaceCounters counters{};
  counters.framesTotal = recording_.line.frames.total;
  counters.callsTotal = recording_.calls.total;
  counters.writesTotal = recording_.line.writes.total;
  counters.callsOnHandleNotOpen = recording_.callsOnHandleNotOpen;
  counters.overlappingCalls = recording_.overlappingCalls;
  counters.callsAfterDetach = recording_.callsAfterDetach;
  counters.bytesLostInBreak = recording_.line.bytesLostInBreak;
  counters.bytesOutsideFrames = recording_.line.bytesOutsideFrames;
  counters.openHandle = device_.Holder();
  counters.openHandleUnplugged = device_.HolderUnplugged() ? 1 : 0;
  counters.devicePresent = device_.Present() ? 1 : 0;
  return counters;
}

VirtualInterfaceLineSettings VirtualInterface::LineSettings() {
  const Lock lock(host_);
  VirtualInterfaceLineSettings settings = recording_.settings;
  // The break state is kept with the line's record, so it is filled into the copy only.
  settings.inBreak = recording_.line.inBreak ? 1 : 0;
  return settings;
}

namespace {

// The caller must hold the lock, or an append could overwrite the record during the copy. On
// false, `out` is untouched. With a capacity of 4 and a total of 10, numbers 6 to 9 are found,
// while 5 and 10 are not.
template <typename RingType, typename Record>
bool CopyRecord(const RingType& ring, std::uint64_t number, Record& out) {
  const Record* record = ring.Find(number);
  if (record == nullptr) return false;
  out = *record;
  return true;
}

} // namespace

bool VirtualInterface::ReadFrame(std::uint64_t number, VirtualInterfaceFrame& frame) {
  const Lock lock(host_);
  return CopyRecord(recording_.line.frames, number, frame);
}

bool VirtualInterface::ReadCall(std::uint64_t number, VirtualInterfaceCall& call) {
  const Lock lock(host_);
  return CopyRecord(recording_.calls, number, call);
}

bool VirtualInterface::ReadWrite(std::uint64_t number, VirtualInterfaceWrite& write) {
  const Lock lock(host_);
  return CopyRecord(recording_.line.writes, number, write);
}

} // namespace virtual_interface
