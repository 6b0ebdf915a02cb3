// The Lumivar library's whole state and every procedure that works on it, free of any
// platform: the Win32 side (or a test) supplies a Platform and forwards the exports here.
#ifndef LUMIVAR_LIBRARY_H
#define LUMIVAR_LIBRARY_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "d2xx.h"
#include "driver_table.h"
#include "frame_handover.h"
#include "platform.h"

namespace lumivar {

// The process-wide record. Fields that one thread writes while another reads are atomic at
// their width; the frame goes through its hand-over. BytesWritten and the driver binding are
// touched only by whichever thread owns the driver at the time: the host while no sender
// runs, else the sender.
struct DriverState {
  explicit DriverState(Platform& platform) : DmxArray(platform) {}

  FrameHandOver DmxArray;
  std::atomic<std::uint8_t> StartCode{0};
  std::atomic<std::int32_t> DmxRate{30};
  std::atomic<d2xx::Handle> FtHandle{nullptr};
  std::uint32_t BytesWritten = 0;
  std::unique_ptr<WorkerThread> SenderThread;
  std::atomic<bool> InterfaceOpen{false};
  std::atomic<bool> DriverLoaded{false};

  // FtHandle came from a successful FT_Open and has not been closed since. Apart from a
  // fully set-up interface, this covers a set-up that a stop cut short on the sender's
  // reconnect path and a stale handle after a lost connection, which must be closed too.
  std::atomic<bool> HandleHeld{false};
  void* DriverModule = nullptr;
  DriverTable Driver;
};

class Library {
public:
  explicit Library(Platform& platform);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Load hooks
  void OnProcessAttach();
  void OnProcessDetach();

  // Exports
  std::int32_t Lumivar();
  std::int32_t CloseDmx();
  std::int32_t UpdateDmx(const std::uint8_t* frame);
  std::int32_t SetDmxRate(std::int32_t milliseconds);
  std::int32_t SetStartCode(std::int32_t startCode);

  // Read-only views for tests and the benchmark.
  const DriverState& State() const { return state_; }
  void CopyFrame(std::uint8_t* out) { state_.DmxArray.Take(out); }

private:
  void CloseFromSender(const WorkerThread& sender);
  std::int32_t CloseOpenInterface();
  std::int32_t LoadDriver();
  void UnloadDriver();
  std::int32_t InitInterface(WorkerThread* sender);
  bool RunSetUpSteps(WorkerThread* sender);
  void CloseHandleQuietly();

  void SendFrames(WorkerThread& sender);
  bool SendUntilFailure(WorkerThread& sender);
  bool WriteStartCode(d2xx::Handle handle);
  bool WriteSlots(d2xx::Handle handle);
  void ReportWriteFailure(const char* text, d2xx::Handle handle);
  bool Reconnect(WorkerThread& sender);

  Platform& platform_;
  DriverState state_;
  // The sender's own copy of the frame it is writing: the driver reads it for 22.5 ms while
  // host threads go on handing over new frames.
  std::uint8_t sendBuffer_[kFrameSlots] = {};
};

} // namespace lumivar

#endif
