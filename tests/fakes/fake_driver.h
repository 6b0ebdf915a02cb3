// A fake D2XX driver for the native tests and the fuzzer of the library's core: one device,
// scripted failures, a log of every call and the frames the writes put on the line. It flags
// the two things that must never happen: a call on a handle that is not open, and two calls
// at once from two threads.
#ifndef LUMIVAR_TESTS_FAKE_DRIVER_H
#define LUMIVAR_TESTS_FAKE_DRIVER_H

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "d2xx.h"
#include "driver_table.h"
#include "failure_script.h"

namespace fakes {

struct DriverCall {
  std::string name;
  d2xx::Handle handle; // the handle called on; for FT_Open the one it gave out, null if none
  std::vector<std::uint32_t> args;
  std::thread::id thread;
  d2xx::Status status = d2xx::kOk; // what the driver answered
};

struct SentFrame {
  std::uint8_t startCode;
  std::array<std::uint8_t, 512> slots;
};

class FakeDriver {
public:
  static FakeDriver& Instance();

  void Reset();
  // After `succeedFirst` more calls of entry point `name`, the next `count` fail (count < 0:
  // every call from then on).
  void Fail(const std::string& name, int count = 1, int succeedFirst = 0);
  void Unplug(); // every later call on the open handle but FT_Close fails, FT_Open too
  // The same from the next FT_SetBreakOn on: the cable pulled between two frames, so that the
  // whole of the next frame fails, both of its writes, wherever the sender is in this one.
  void UnplugAtTheNextBreak();
  void PlugBack();
  void SetWriteMicros(int micros); // how long a 512-byte write takes
  // Runs at the start of every call, given the entry point's name, on the calling thread,
  // before the call is logged or decided and with no lock held. Set while no other thread
  // calls the driver.
  void SetCallHook(std::function<void(const std::string& name)> hook) {
    callHook_ = std::move(hook);
  }

  // The calls, and the frames, from the `from`th on.
  std::vector<DriverCall> Calls(std::size_t from = 0) const;
  std::vector<std::string> CallNames() const;
  std::vector<SentFrame> Frames(std::size_t from = 0) const;
  std::size_t FrameCount() const;
  d2xx::Handle OpenHandle() const;
  int ClosedHandleCalls() const { return closedHandleCalls_; }
  int OverlappingCalls() const { return overlappingCalls_; }

  // The entry points' addresses by name, as a loaded module gives them.
  static void* Lookup(void* module, const char* name);

  d2xx::Status Call(const char* name, d2xx::Handle handle, std::vector<std::uint32_t> args);
  d2xx::Status Open(int device, d2xx::Handle* handle);
  d2xx::Status Write(d2xx::Handle handle, const void* bytes, std::uint32_t count,
                     std::uint32_t* written);

private:
  class CallScope;
  d2xx::Status Record(const char* name, d2xx::Handle handle, std::vector<std::uint32_t> args);

  mutable std::mutex mutex_;
  FailureScript failures_;
  std::vector<DriverCall> calls_;
  std::vector<SentFrame> frames_;
  std::uint8_t pendingStartCode_ = 0;
  d2xx::Handle openHandle_ = nullptr;
  // Every run from a Reset on hands out the same handles in the same order. They lie above
  // 4 GiB (the native builds are 64-bit), with the top bit of the low 32 bits set, so that a
  // handle cut to 32 bits is another number, whether read as signed or unsigned.
  static constexpr std::uintptr_t kFirstHandle = 0x1000'8000'1000;
  std::uintptr_t nextHandle_ = kFirstHandle;
  bool unplugged_ = false;
  bool unplugAtTheNextBreak_ = false;
  int writeMicros_ = 200;
  std::function<void(const std::string& name)> callHook_;
  std::atomic<int> callsInFlight_{0};
  std::atomic<int> closedHandleCalls_{0};
  std::atomic<int> overlappingCalls_{0};
};

} // namespace fakes

#endif
