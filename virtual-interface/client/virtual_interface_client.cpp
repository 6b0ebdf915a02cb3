/*
 * Wraps the C control table exported by FTD2XX.DLL in an object that tests use to steer the
 * virtual interface and read its records. The constructor loads the DLL, checks the table and
 * binds the driver entry points; control calls and reads then go through that table, which belongs
 * to the module, so the load is held until the destructor. Single-record reads turn the table's 0
 * result into an empty optional, and the list reads and frame waits build on them and on the
 * counters.
 */
#include "virtual_interface_client.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace virtual_interface {
namespace {

HMODULE AsModule(void* module) { return static_cast<HMODULE>(module); }

// Gives null when the module has no export of that name, so the caller has to check before calling
// through it.
template <typename Function> Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Null stands for a missing export, a null table or a different layout. Version and size are
// compared before any function pointer is used, since a table of another layout would hold other
// pointers at these offsets.
const VirtualInterfaceControlTable* BindControlTable(HMODULE module) {
  const auto control = Export<VirtualInterfaceControl_Fn>(module, "VirtualInterfaceControl");
  if (control == nullptr) return nullptr;
  const VirtualInterfaceControlTable* table = control();
  const bool matches = table != nullptr && table->version == VI_CONTROL_VERSION &&
                       table->size == sizeof(VirtualInterfaceControlTable);
  return matches ? table : nullptr;
}

// Reads records first..total-1 with `read`, skipping any overwritten meanwhile.
template <typename Record, typename Read>
std::vector<Record> ReadKept(std::uint64_t total, std::uint64_t kept, Read read) {
  std::vector<Record> records;
  // The test keeps the unsigned subtraction from wrapping: with 1024 kept, a total of 1500 starts
  // at 476, and a total of 10 starts at 0.
  for (std::uint64_t number = total > kept ? total - kept : 0; number < total; ++number) {
    if (std::optional<Record> record = read(number)) records.push_back(*record);
  }
  return records;
}

} // namespace

Client::Client() : module_(LoadLibraryA("FTD2XX.DLL")) {
  if (module_ == nullptr) {
    throw std::runtime_error("FTD2XX.DLL does not load (error " + std::to_string(GetLastError()) +
                             ")");
  }
  table_ = BindControlTable(AsModule(module_));
  if (table_ == nullptr) {
    // The destructor does not run when a constructor throws, so this load is given back here.
    FreeLibrary(AsModule(module_));
    throw std::runtime_error("the FTD2XX.DLL that loaded is not the virtual interface");
  }
// Expands to one assignment per entry point in the list. A missing export leaves its pointer null
// and does not throw.
#define VI_BIND_ENTRY_POINT(name, params)                                                          \
  driver_.name = Export<d2xx::name##_Fn>(AsModule(module_), #name);
  D2XX_ENTRY_POINTS(VI_BIND_ENTRY_POINT)
#undef VI_BIND_ENTRY_POINT
}

Client::~Client() { FreeLibrary(AsModule(module_)); }

void* Client::ProcAddress(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(AsModule(module_), name));
}

bool Client::Reset() { return table_->Reset() == VI_RESET_DONE; }

void Client::SetControlCallTime(std::chrono::nanoseconds length) {
  table_->SetControlCallTimeNs(static_cast<std::uint64_t>(length.count()));
}

void Client::SetHold(VirtualInterfaceEntryPoint entryPoint, std::chrono::nanoseconds length) {
  table_->SetHoldNs(entryPoint, static_cast<std::uint64_t>(length.count()));
}

std::optional<Call> Client::CallInProgress() const {
  const std::uint64_t total = ReadCounters().callsTotal;
  if (total == 0) {
    return std::nullopt;
  }
  // Records count from 0, so the newest is total - 1. It can be gone again by this second read,
  // which then counts as no call in progress.
  std::optional<Call> newest = ReadCall(total - 1);
  if (!newest || newest->returnNs != 0) {
    return std::nullopt;
  }
  return newest;
}

void Client::FailAlways(VirtualInterfaceEntryPoint entryPoint, d2xx::Status status) {
  table_->FailAlways(entryPoint, status);
}

void Client::FailNext(VirtualInterfaceEntryPoint entryPoint, std::uint32_t count,
                      d2xx::Status status) {
  table_->FailNext(entryPoint, count, status);
}

void Client::FailAfter(VirtualInterfaceEntryPoint entryPoint, std::uint32_t succeedFirst,
                       std::uint32_t count, d2xx::Status status) {
  table_->FailAfter(entryPoint, succeedFirst, count, status);
}

std::uint64_t Client::NowNs() const { return table_->ReadClockNs(); }

void Client::ClearFault(VirtualInterfaceEntryPoint entryPoint) { table_->ClearFault(entryPoint); }

void Client::SetDevicePresent(bool present) { table_->SetDevicePresent(present ? 1 : 0); }

void Client::UnplugAtTheNextBreak() { table_->UnplugAtTheNextBreak(); }

Counters Client::ReadCounters() const {
  Counters counters{};
  table_->ReadCounters(&counters);
  return counters;
}

LineSettings Client::ReadLineSettings() const {
  LineSettings settings{};
  table_->ReadLineSettings(&settings);
  return settings;
}

std::optional<Frame> Client::ReadFrame(std::uint64_t number) const {
  Frame frame{};
  if (table_->ReadFrame(number, &frame) == 0) return std::nullopt;
  return frame;
}

std::optional<Call> Client::ReadCall(std::uint64_t number) const {
  Call call{};
  if (table_->ReadCall(number, &call) == 0) return std::nullopt;
  return call;
}

std::optional<Write> Client::ReadWrite(std::uint64_t number) const {
  Write write{};
  if (table_->ReadWrite(number, &write) == 0) return std::nullopt;
  return write;
}

std::vector<Frame> Client::Frames() const {
  return ReadKept<Frame>(ReadCounters().framesTotal, VI_FRAMES_KEPT,
                         [this](std::uint64_t number) { return ReadFrame(number); });
}

std::vector<Call> Client::Calls() const {
  return ReadKept<Call>(ReadCounters().callsTotal, VI_CALLS_KEPT,
                        [this](std::uint64_t number) { return ReadCall(number); });
}

std::vector<Write> Client::Writes() const {
  return ReadKept<Write>(ReadCounters().writesTotal, VI_WRITES_KEPT,
                         [this](std::uint64_t number) { return ReadWrite(number); });
}

std::uint64_t Client::CompleteFrames() const {
  const std::uint64_t total = ReadCounters().framesTotal;
  if (total == 0) return 0;
  // Only the last frame can still be under way: with 5 begun and frame 4 lacking the flag, 4 are
  // complete. If that record cannot be read, it is left out of the count too.
  const std::optional<Frame> latest = ReadFrame(total - 1);
  const bool latestComplete = latest && (latest->flags & VI_FRAME_COMPLETE) != 0;
  return latestComplete ? total : total - 1;
}

std::optional<Frame> Client::NewestCompleteFrame() const {
  const std::uint64_t complete = CompleteFrames();
  if (complete == 0) return std::nullopt;
  return ReadFrame(complete - 1);
}

bool Client::WaitForFrames(std::uint64_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the deadline, so a zero timeout still gets one look and a count of 0 succeeds
    // at once.
    if (CompleteFrames() >= count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
}

std::uint64_t ByteTimeNs(const Write& write, std::uint32_t index) {
  // At 250000 baud and 11 bits a character, byte 2 starts 22 bits, or 88000 ns, after startNs.
  return write.startNs + VirtualInterfaceLineTimeNs(write.baudRate, write.bitsPerCharacter, index);
}

} // namespace virtual_interface
