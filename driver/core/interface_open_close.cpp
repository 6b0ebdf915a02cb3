// Bringing the interface into use and out of it again: Lumivar, CloseDmx, the driver's load
// and release, and the set-up of the line for DMX512.
#include <utility>

#include "library.h"
#include "messages.h"

namespace lumivar {
namespace {

constexpr std::uint32_t kDmxBaudRate = 250000;

// One step of the line set-up after FT_Open, and what the user is told when it fails.
struct SetUpStep {
  d2xx::Status (*call)(const DriverTable& driver, d2xx::Handle handle);
  const char* failureText;
};

constexpr SetUpStep kSetUpSteps[] = {
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_ResetDevice(h); },
     messages::kResetFailed},
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_SetBaudRate(h, kDmxBaudRate); },
     messages::kBaudRateFailed},
    {[](const DriverTable& d, d2xx::Handle h) {
       return d.FT_SetDataCharacteristics(h, d2xx::kBits8, d2xx::kStopBits2, d2xx::kParityNone);
     },
     messages::kDataCharacteristicsFailed},
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_SetFlowControl(h, d2xx::kFlowNone, 0, 0); },
     messages::kFlowControlFailed},
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_ClrRts(h); }, messages::kRtsFailed},
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_Purge(h, d2xx::kPurgeTx); },
     messages::kPurgeTxFailed},
    {[](const DriverTable& d, d2xx::Handle h) { return d.FT_Purge(h, d2xx::kPurgeRx); },
     messages::kPurgeRxFailed},
};

} // namespace

std::int32_t Library::Lumivar() {
  CloseDmx();
  if (LoadDriver() == 0) {
    platform_.Notify(messages::kError, messages::kCopyDriver);
    return 0;
  }
  if (InitInterface(nullptr) == 0) {
    return 0;
  }
  platform_.Notify(messages::kInfo, messages::kReadyToStart);
  auto sender = platform_.StartThread(
      [](WorkerThread& self, void* library) { static_cast<Library*>(library)->SendFrames(self); },
      this);
  if (!sender) {
    // Reporting success would leave an open interface on which no frame ever goes out.
    CloseHandleQuietly();
    platform_.Notify(messages::kError, messages::kThreadStartFailed);
    return 0;
  }
  state_.SenderThread = std::move(sender);
  return 1;
}

// The host's close. The stop comes first and is waited for, so the FT_Close below never
// meets a driver call of the sender.
std::int32_t Library::CloseDmx() {
  if (state_.SenderThread) {
    state_.SenderThread->RequestStop();
    state_.SenderThread->WaitUntilStopped();
  }
  if (!state_.InterfaceOpen) {
    // A reconnect set-up that a stop cut short may have left a handle open; left so, the
    // device would stay taken for good.
    if (state_.HandleHeld) {
      CloseHandleQuietly();
    }
    return 0;
  }
  return CloseOpenInterface();
}

// The sender's own close, after the user declined to reconnect: there is nothing to stop, and
// the sender ends once this returns.
void Library::CloseFromSender(const WorkerThread& sender) {
  if (!state_.InterfaceOpen || sender.StopRequested()) {
    return; // the host's CloseDmx closes the device once the sender has stopped
  }
  CloseOpenInterface();
}

std::int32_t Library::CloseOpenInterface() {
  if (state_.Driver.FT_Close(state_.FtHandle) != d2xx::kOk) {
    platform_.Notify(messages::kInfo, messages::kCloseFailed);
    return 0;
  }
  state_.HandleHeld = false;
  state_.InterfaceOpen = false;
  platform_.Notify(messages::kInfo, messages::kClosed);
  return 1;
}

// A new load is made before the earlier one is given back, so the driver is held exactly
// once. A module that lacks an entry point counts as not loaded.
std::int32_t Library::LoadDriver() {
  state_.DriverLoaded = false;
  void* module = platform_.LoadDriverModule();
  DriverTable table;
  if (module != nullptr && !BindDriverTable(module, platform_.DriverEntryPointLookup(), table)) {
    platform_.ReleaseDriverModule(module);
    module = nullptr;
  }
  if (module == nullptr) {
    platform_.Notify(messages::kOpenDriverTitle, messages::kDriverLoadFailed);
    return 0;
  }
  if (state_.DriverModule != nullptr) {
    platform_.ReleaseDriverModule(state_.DriverModule);
  }
  state_.DriverModule = module;
  state_.Driver = table;
  state_.DriverLoaded = true;
  return 1;
}

void Library::UnloadDriver() {
  if (state_.DriverLoaded && state_.DriverModule != nullptr) {
    platform_.ReleaseDriverModule(state_.DriverModule);
    state_.DriverModule = nullptr;
  }
}

std::int32_t Library::InitInterface(WorkerThread* sender) {
  state_.InterfaceOpen = false;
  if (!RunSetUpSteps(sender)) {
    return 0;
  }
  state_.BytesWritten = 0;
  state_.StartCode = 0;
  state_.InterfaceOpen = true;
  platform_.Notify(messages::kDetectedTitle, messages::kBanner);
  return 1;
}

// On the sender's reconnect path a stop ends the set-up between any two steps; the handle it
// may leave open is closed by the host's CloseDmx, once the sender has stopped.
bool Library::RunSetUpSteps(WorkerThread* sender) {
  const auto stopped = [sender] { return sender != nullptr && sender->StopRequested(); };
  d2xx::Handle handle = nullptr;
  if (stopped()) {
    return false;
  }
  if (state_.Driver.FT_Open(0, &handle) != d2xx::kOk) {
    platform_.Notify(messages::kInfo, messages::kOpenFailed);
    return false;
  }
  state_.FtHandle = handle;
  state_.HandleHeld = true;
  // NOLINTNEXTLINE(readability-use-anyofallof): each step that fails also gives the handle back
  for (const SetUpStep& step : kSetUpSteps) {
    if (stopped()) {
      return false;
    }
    if (step.call(state_.Driver, handle) != d2xx::kOk) {
      if (stopped()) {
        // The stop came during the call: no further driver call. The host's CloseDmx gives
        // the handle back once the sender has stopped.
        return false;
      }
      // The handle is given back at once: left open it would keep the device taken, and
      // every later FT_Open of it would fail. InterfaceOpen is clear, so there is nothing
      // else for a CloseDmx to do here.
      CloseHandleQuietly();
      platform_.Notify(messages::kInfo, step.failureText);
      return false;
    }
  }
  return true;
}

// Gives back the handle without telling the user, whatever the driver answers: used where
// the handle is known to be of no further use.
void Library::CloseHandleQuietly() {
  state_.InterfaceOpen = false;
  state_.Driver.FT_Close(state_.FtHandle); // status ignored: nothing more can be done with it
  state_.HandleHeld = false;
}

} // namespace lumivar
