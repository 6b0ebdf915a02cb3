/*
 * Stands in for the FTDI driver inside the test process. Lookup hands out plain functions under
 * the driver's entry point names, and these forward to the one FakeDriver instance, which logs the
 * call, settles its status and collects the frames written. A test steers the outcome beforehand
 * with scripted failures, unplugging and write times, then reads the logs back. One mutex guards
 * the logs and the settings changed here, while CallScope counts calls in flight outside it, so
 * that calls overlapping in time are noticed rather than hidden by the lock.
 */
#include "fake_driver.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>

#include "items_from.h"

namespace fakes {
namespace {

FakeDriver& Driver() { return FakeDriver::Instance(); }

d2xx::Status D2XX_API FakeOpen(int device, d2xx::Handle* handle) {
  return Driver().Open(device, handle);
}
d2xx::Status D2XX_API FakeClose(d2xx::Handle h) { return Driver().Call("FT_Close", h, {}); }
d2xx::Status D2XX_API FakeResetDevice(d2xx::Handle h) {
  return Driver().Call("FT_ResetDevice", h, {});
}
d2xx::Status D2XX_API FakeSetBaudRate(d2xx::Handle h, std::uint32_t baud) {
  return Driver().Call("FT_SetBaudRate", h, {baud});
}
d2xx::Status D2XX_API FakeSetDataCharacteristics(d2xx::Handle h, std::uint8_t bits,
                                                 std::uint8_t stops, std::uint8_t parity) {
  return Driver().Call("FT_SetDataCharacteristics", h, {bits, stops, parity});
}
d2xx::Status D2XX_API FakeSetFlowControl(d2xx::Handle h, std::uint16_t flow, std::uint8_t xon,
                                         std::uint8_t xoff) {
  return Driver().Call("FT_SetFlowControl", h, {flow, xon, xoff});
}
d2xx::Status D2XX_API FakeClrRts(d2xx::Handle h) { return Driver().Call("FT_ClrRts", h, {}); }
d2xx::Status D2XX_API FakePurge(d2xx::Handle h, std::uint32_t mask) {
  return Driver().Call("FT_Purge", h, {mask});
}
d2xx::Status D2XX_API FakeSetBreakOn(d2xx::Handle h) {
  return Driver().Call("FT_SetBreakOn", h, {});
}
d2xx::Status D2XX_API FakeSetBreakOff(d2xx::Handle h) {
  return Driver().Call("FT_SetBreakOff", h, {});
}
d2xx::Status D2XX_API FakeWrite(d2xx::Handle h, const void* bytes, std::uint32_t count,
                                std::uint32_t* written) {
  return Driver().Write(h, bytes, count, written);
}

// Copies the pointer's bytes because C++ does not promise a cast from a function pointer to void*.
// It relies on both having the same size, as they do on Windows.
template <typename Fn> void* Address(Fn fn) {
  void* address = nullptr;
  std::memcpy(&address, &fn, sizeof address);
  return address;
}

} // namespace

// Counts calls that are in the driver at the same moment, from whatever threads.
class FakeDriver::CallScope {
public:
  // fetch_add gives the count before this call: the first thread in sees 0, a second arriving
  // meanwhile sees 1 and is counted as an overlap. The hook runs before the caller takes the
  // mutex, so it may call locking methods such as Unplug, and what it changes already applies to
  // this call.
  CallScope(FakeDriver& driver, const char* name) : driver_(driver) {
    if (driver_.callsInFlight_.fetch_add(1) != 0) {
      ++driver_.overlappingCalls_;
    }
    if (driver_.callHook_) {
      driver_.callHook_(name);
    }
  }
  ~CallScope() { driver_.callsInFlight_.fetch_sub(1); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

private:
  FakeDriver& driver_;
};

FakeDriver& FakeDriver::Instance() {
  static FakeDriver driver;
  return driver;
}

void FakeDriver::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The logs give their storage back, so that a run's memory is all its own (the fuzzer's
  // leak check counts what a run allocates and frees).
  failures_.Clear();
  std::vector<DriverCall>().swap(calls_);
  std::vector<SentFrame>().swap(frames_);
  pendingStartCode_ = 0;
  openHandle_ = nullptr;
  // Open adds 0x10 before use, so the first handle after a reset is kFirstHandle + 0x10 again.
  nextHandle_ = kFirstHandle;
  unplugged_ = false;
  unplugAtTheNextBreak_ = false;
  writeMicros_ = 200;
  callHook_ = nullptr;
  // callsInFlight_ is left out of the reset: each CallScope takes back its own count, and zeroing
  // it under a running call would drive it below zero.
  closedHandleCalls_ = 0;
  overlappingCalls_ = 0;
}

// With count 2 and succeedFirst 3, the first three calls pass, the fourth and fifth fail, and
// later ones pass again.
void FakeDriver::Fail(const std::string& name, int count, int succeedFirst) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.Fail(name, count, succeedFirst);
}

void FakeDriver::Unplug() {
  std::lock_guard<std::mutex> lock(mutex_);
  unplugged_ = true;
}

void FakeDriver::UnplugAtTheNextBreak() {
  std::lock_guard<std::mutex> lock(mutex_);
  unplugAtTheNextBreak_ = true;
}

// The open handle survives an unplug, so calls on it work again after this without a new FT_Open.
void FakeDriver::PlugBack() {
  std::lock_guard<std::mutex> lock(mutex_);
  unplugged_ = false;
}

void FakeDriver::SetWriteMicros(int micros) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeMicros_ = micros;
}

std::vector<DriverCall> FakeDriver::Calls(std::size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ItemsFrom(calls_, from);
}

// Takes no lock itself, because Calls does and a std::mutex must not be locked twice by one
// thread.
std::vector<std::string> FakeDriver::CallNames() const {
  std::vector<std::string> names;
  for (const DriverCall& call : Calls()) {
    names.push_back(call.name);
  }
  return names;
}

std::vector<SentFrame> FakeDriver::Frames(std::size_t from) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ItemsFrom(frames_, from);
}

std::size_t FakeDriver::FrameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

d2xx::Handle FakeDriver::OpenHandle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return openHandle_;
}

void* FakeDriver::Lookup(void* /*module*/, const char* name) {
  static const std::map<std::string, void*> entryPoints = {
      {"FT_Open", Address(&FakeOpen)},
      {"FT_Close", Address(&FakeClose)},
      {"FT_ResetDevice", Address(&FakeResetDevice)},
      {"FT_SetBaudRate", Address(&FakeSetBaudRate)},
      {"FT_SetDataCharacteristics", Address(&FakeSetDataCharacteristics)},
      {"FT_SetFlowControl", Address(&FakeSetFlowControl)},
      {"FT_ClrRts", Address(&FakeClrRts)},
      {"FT_Purge", Address(&FakePurge)},
      {"FT_SetBreakOn", Address(&FakeSetBreakOn)},
      {"FT_SetBreakOff", Address(&FakeSetBreakOff)},
      {"FT_Write", Address(&FakeWrite)},
  };
  const auto found = entryPoints.find(name);
  return found == entryPoints.end() ? nullptr : found->second;
}

// Logs a call on a handle and decides its status; the caller holds the lock.
d2xx::Status FakeDriver::Record(const char* name, d2xx::Handle handle,
                                std::vector<std::uint32_t> args) {
  calls_.push_back({name, handle, std::move(args), std::this_thread::get_id()});
  // Points into calls_, so the logged entry and the returned status agree; it holds only until the
  // next push_back, which the caller's lock keeps out.
  d2xx::Status& status = calls_.back().status;
  if (unplugAtTheNextBreak_ && std::strcmp(name, "FT_SetBreakOn") == 0) {
    unplugAtTheNextBreak_ = false;
    unplugged_ = true;
  }
  // Tested first, so a call on a stale handle uses up no scripted failure. The null test matters
  // while nothing is open, when a null handle would equal openHandle_.
  if (handle == nullptr || handle != openHandle_) {
    ++closedHandleCalls_;
    // FT_Close still works when unplugged, so a lost device's handle can be given up; only a
    // script makes it fail.
    status = d2xx::kInvalidHandle;
  } else if (failures_.ShouldFail(name) || (unplugged_ && std::strcmp(name, "FT_Close") != 0)) {
    status = d2xx::kIoError;
  }
  return status;
}

d2xx::Status FakeDriver::Call(const char* name, d2xx::Handle handle,
                              std::vector<std::uint32_t> args) {
  CallScope scope(*this, name);
  std::lock_guard<std::mutex> lock(mutex_);
  const d2xx::Status status = Record(name, handle, std::move(args));
  // A close that fails leaves the handle open, so it can be tried again.
  if (status == d2xx::kOk && std::strcmp(name, "FT_Close") == 0) {
    openHandle_ = nullptr;
  }
  return status;
}

d2xx::Status FakeDriver::Open(int device, d2xx::Handle* handle) {
  CallScope scope(*this, "FT_Open");
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({"FT_Open", nullptr, {static_cast<std::uint32_t>(device)},
                    std::this_thread::get_id()});
  DriverCall& call = calls_.back();
  // ShouldFail stands first so that each open counts against the script, whatever the device
  // number. A failed open leaves *handle untouched.
  if (failures_.ShouldFail("FT_Open") || device != 0 || unplugged_) {
    call.status = d2xx::kDeviceNotFound;
  } else if (openHandle_ != nullptr) {
    call.status = d2xx::kDeviceNotOpened;
  } else {
    // A fresh value for each open makes a handle kept from before a close differ from the current
    // one, and Record then counts its use.
    nextHandle_ += 0x10;
    openHandle_ = reinterpret_cast<d2xx::Handle>(nextHandle_);
    *handle = openHandle_;
    call.handle = openHandle_;
  }
  return call.status;
}

// A 512-byte write takes a while, as on the line, with no lock held, so a test can catch
// the sender in the middle of it.
d2xx::Status FakeDriver::Write(d2xx::Handle handle, const void* bytes, std::uint32_t count,
                               std::uint32_t* written) {
  CallScope scope(*this, "FT_Write");
  int micros = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const d2xx::Status status = Record("FT_Write", handle, {count});
    // A failed write returns at once, leaving *written alone and adding no frame.
    if (status != d2xx::kOk) {
      return status;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    // A frame arrives as two writes: one byte 0, then 512 levels, gives one SentFrame with start
    // code 0. Other lengths succeed and are logged but add no frame.
    if (count == 1) {
      pendingStartCode_ = data[0];
    } else if (count == 512) {
      SentFrame frame{pendingStartCode_, {}};
      std::memcpy(frame.slots.data(), data, 512);
      frames_.push_back(frame);
      micros = writeMicros_;
    }
    *written = count;
  }
  // The scope is still alive here, so a call from another thread during the sleep counts as
  // overlapping.
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  return d2xx::kOk;
}

} // namespace fakes
