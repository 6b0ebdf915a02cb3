// A C++ client of the virtual interface for Windows test programs.
//
// It loads the virtual interface the way a program loads the vendor driver, with
// LoadLibraryA("FTD2XX.DLL") by plain name, so the system's search order applies: the test
// program's own folder comes first (lumivar_place_virtual_interface() in the build puts the
// DLL there). A program that also loads FTD2XX.DLL by name itself, or through a library such
// as Lumivar.dll, gets the same module and so the same virtual interface; its state lives as
// long as any load of the DLL does.
//
// Typical use:
//   virtual_interface::Client device;           // throws if FTD2XX.DLL is not the stand-in
//   ASSERT_TRUE(device.Reset());
//   device.FailNext(VI_FT_Write, 3);            // the next three writes fail with kIoError
//   ... let the code under test drive FTD2XX.DLL ...
//   ASSERT_TRUE(device.WaitForFrames(10, std::chrono::seconds(5)));
//   for (const auto& frame : device.Frames()) ...
//   EXPECT_EQ(device.ReadCounters().overlappingCalls, 0u);
//
// Every member may be used from any thread. Times are nanoseconds on the line clock (see
// virtual_interface_control.h for what is recorded and when).
#ifndef VIRTUAL_INTERFACE_CLIENT_H
#define VIRTUAL_INTERFACE_CLIENT_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "d2xx.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

using Frame = VirtualInterfaceFrame;
using Call = VirtualInterfaceCall;
using Write = VirtualInterfaceWrite;
using Counters = VirtualInterfaceCounters;
using LineSettings = VirtualInterfaceLineSettings;

// The eleven entry points as the loaded DLL exports them, callable like functions:
// driver.FT_Open(0, &handle).
struct DriverEntryPoints {
#define VI_ENTRY_POINT_MEMBER(name, params) d2xx::name##_Fn name = nullptr;
  D2XX_ENTRY_POINTS(VI_ENTRY_POINT_MEMBER)
#undef VI_ENTRY_POINT_MEMBER
};

class Client {
public:
  // Loads FTD2XX.DLL and binds its control table and entry points. Throws std::runtime_error
  // when it does not load, or is not the virtual interface (no matching control table).
  Client();
  // Gives back this client's load of the DLL.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The address of an export of the loaded DLL, null if there is none.
  void* ProcAddress(const char* name) const;
  const DriverEntryPoints& Driver() const { return driver_; }

  // Back to the state after loading; false, changing nothing, while a handle holds the device.
  bool Reset();
  // Line time of every call but FT_Write.
  void SetControlCallTime(std::chrono::nanoseconds length);
  // Every call of `entryPoint` keeps its caller this much longer (0 ends it).
  void SetHold(VirtualInterfaceEntryPoint entryPoint, std::chrono::nanoseconds length);
  // The newest call, if it has not returned yet.
  std::optional<Call> CallInProgress() const;
  // Planned faults (each replaces the entry point's previous plan).
  void FailAlways(VirtualInterfaceEntryPoint entryPoint, d2xx::Status status = d2xx::kIoError);
  void FailNext(VirtualInterfaceEntryPoint entryPoint, std::uint32_t count,
                d2xx::Status status = d2xx::kIoError);
  void FailAfter(VirtualInterfaceEntryPoint entryPoint, std::uint32_t succeedFirst,
                 std::uint32_t count, d2xx::Status status = d2xx::kIoError);
  void ClearFault(VirtualInterfaceEntryPoint entryPoint);
  // false pulls the device out (an open handle goes stale), true plugs it back in.
  void SetDevicePresent(bool present);
  // Pulls the device out as the next FT_SetBreakOn enters: between two frames.
  void UnplugAtTheNextBreak();

  // The line clock now, in the records' nanoseconds.
  std::uint64_t NowNs() const;
  Counters ReadCounters() const;
  LineSettings ReadLineSettings() const;
  // Record `number` (from 0 since the last reset), if it is still kept.
  std::optional<Frame> ReadFrame(std::uint64_t number) const;
  std::optional<Call> ReadCall(std::uint64_t number) const;
  std::optional<Write> ReadWrite(std::uint64_t number) const;
  // Every record still kept, oldest first. The last frame may still be in progress.
  std::vector<Frame> Frames() const;
  std::vector<Call> Calls() const;
  std::vector<Write> Writes() const;

  // Frames whose period is known: every frame begun but the one in progress.
  std::uint64_t CompleteFrames() const;
  // The newest of them, if there is one.
  std::optional<Frame> NewestCompleteFrame() const;
  // Waits, checking every millisecond, until at least `count` frames are complete; false if
  // `timeout` passes first.
  bool WaitForFrames(std::uint64_t count, std::chrono::milliseconds timeout) const;

private:
  void* module_;
  const VirtualInterfaceControlTable* table_ = nullptr;
  DriverEntryPoints driver_;
};

// When byte `index` of a write chunk began on the line (its start bit).
std::uint64_t ByteTimeNs(const Write& write, std::uint32_t index);

} // namespace virtual_interface

#endif
