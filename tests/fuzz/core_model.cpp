#include "core_model.h"

#include <utility>

#include "expected_boxes.h"

namespace fuzz {
namespace {

constexpr int kAnswerYes = 6;
constexpr int kAnswerOk = 1;

// The line set-up after the open: each call, its arguments and the box when it fails.
struct SetUpCall {
  const char* name;
  std::vector<std::uint32_t> args;
  const std::string& failure;
};

const std::vector<SetUpCall>& SetUpCalls() {
  static const std::vector<SetUpCall> calls = {
      {"FT_ResetDevice", {}, expected::kResetFailed},
      {"FT_SetBaudRate", {250000}, expected::kBaudRateFailed},
      {"FT_SetDataCharacteristics", {8, 2, 0}, expected::kDataCharacteristicsFailed},
      {"FT_SetFlowControl", {0, 0, 0}, expected::kFlowControlFailed},
      {"FT_ClrRts", {}, expected::kRtsFailed},
      {"FT_Purge", {2}, expected::kPurgeTxFailed},
      {"FT_Purge", {1}, expected::kPurgeRxFailed},
  };
  return calls;
}

// The system's sleep takes no negative count: a negative pause is no pause.
std::uint32_t PauseOf(std::int32_t dmxRate) {
  return dmxRate > 0 ? static_cast<std::uint32_t>(dmxRate) : 0;
}

} // namespace

// ---- The fake driver as scripted

// One device: an open fails when a failure is scripted, when the device is unplugged and
// while a handle to it is open.
HandleId DriverScript::Open() {
  const bool refused = failures_.ShouldFail("FT_Open") || unplugged_;
  if (refused || open_ != 0) {
    return 0;
  }
  open_ = ++last_;
  return open_;
}

// A call on a handle that is not open fails without using up a scripted failure; unplugged,
// every call on the handle but its close fails.
bool DriverScript::Call(const std::string& name, HandleId handle) {
  if (handle == 0 || handle != open_) {
    return false;
  }
  if (failures_.ShouldFail(name) || (unplugged_ && name != "FT_Close")) {
    return false;
  }
  if (name == "FT_Close") {
    open_ = 0;
  }
  return true;
}

// ---- The steps

Expectation Model::End() {
  Expectation done = std::move(e_);
  e_ = Expectation{};
  done.frameFromBurst = learnFrame_;
  return done;
}

bool Model::Call(const std::string& name, HandleId handle, std::vector<std::uint32_t> args,
                 bool onSender) {
  e_.calls.push_back({name, handle, std::move(args), onSender});
  const bool succeeded = driver_.Call(name, handle);
  CountSenderCall(onSender);
  return succeeded;
}

HandleId Model::OpenCall(bool onSender) {
  e_.calls.push_back({"FT_Open", 0, {0}, onSender});
  const HandleId handle = driver_.Open();
  CountSenderCall(onSender);
  return handle;
}

void Model::CountSenderCall(bool onSender) {
  if (onSender && callsUntilStop_ > 0 && --callsUntilStop_ == 0) {
    stopping_ = true;
  }
}

void Model::Show(const std::string& text, bool onSender) {
  e_.boxes.push_back({ExpectedBox::Kind::Plain, text, 0, onSender, onSender && stopping_});
  if (onSender) {
    senderBox_ = boxesShown_;
  }
  ++boxesShown_;
}

void Model::ShowWriteError(ExpectedBox::Kind kind, HandleId handle) {
  e_.boxes.push_back({kind, "", handle, true, stopping_});
  senderBox_ = boxesShown_;
  ++boxesShown_;
}

bool Model::SenderInBox() const {
  switch (sender) {
  case SenderAt::None:
  case SenderAt::Start:
  case SenderAt::Pause:
    return false;
  default:
    return true;
  }
}

Expectation Model::Lumivar() {
  e_.result = LumivarOnHost();
  return End();
}

Expectation Model::CloseDmx() {
  e_.result = CloseOnHost();
  return End();
}

Expectation Model::UpdateDmx(const std::optional<Frame>& handedOver) {
  if (handedOver) {
    frame = *handedOver;
  }
  e_.result = handedOver ? 1 : 0;
  return End();
}

// The value is stored whatever it is, and confirmed as stored.
Expectation Model::SetDmxRate(std::int32_t milliseconds) {
  dmxRate = milliseconds;
  Show(expected::RateChanged(milliseconds), false);
  e_.result = milliseconds;
  return End();
}

Expectation Model::SetStartCode(std::int32_t value) {
  startCode = static_cast<std::uint8_t>(value & 0xFF);
  Show(expected::StartCodeChanged(startCode), false);
  e_.result = value;
  return End();
}

Expectation Model::Reload() {
  UnloadHooks();
  AtLoad();
  return End();
}

Expectation Model::Unload() {
  UnloadHooks();
  return End();
}

// Opening closes first, loads the driver, sets the line up and starts the sender. A sender
// that cannot start leaves nothing open behind a result of 0.
std::int32_t Model::LumivarOnHost() {
  CloseOnHost();
  if (!LoadDriver()) {
    Show(expected::kCopyDriver, false);
    return 0;
  }
  if (!InitInterface(false)) {
    return 0;
  }
  Show(expected::kReady, false);
  if (!threadsCanStart_) {
    CloseQuietly(false);
    Show(expected::kThreadStartFailed, false);
    return 0;
  }
  sender = SenderAt::Start;
  return 1;
}

// Closing stops the sender wherever it is (a box it shows is taken away), then closes the
// interface when it is open. A handle held without an open interface (a set-up cut short, a
// stale one after a lost connection) is given back silently.
std::int32_t Model::CloseOnHost() {
  StopSender();
  if (!interfaceOpen) {
    if (handleHeld) {
      CloseQuietly(false);
    }
    return 0;
  }
  if (!Call("FT_Close", ftHandle, {}, false)) {
    Show(expected::kCloseFailed, false);
    return 0;
  }
  handleHeld = false;
  interfaceOpen = false;
  Show(expected::kClosed, false);
  return 1;
}

// A sender asked to stop in the middle of its turn has ended by now; one waiting in a box
// loses the box.
void Model::StopSender() {
  if (!stopping_ && SenderInBox()) {
    const std::size_t firstOfStep = boxesShown_ - e_.boxes.size();
    if (senderBox_ >= firstOfStep) {
      e_.boxes[senderBox_ - firstOfStep].takenAway = true;
    } else {
      e_.takenAway.push_back(senderBox_);
    }
  }
  stopping_ = false;
  sender = SenderAt::None;
}

// The library gives the handle up whatever the driver answers.
void Model::CloseQuietly(bool onSender) {
  interfaceOpen = false;
  if (!Call("FT_Close", ftHandle, {}, onSender)) {
    abandoned_.insert(ftHandle);
  }
  handleHeld = false;
}

// The new load is made before the old one is given back: at most one is held.
bool Model::LoadDriver() {
  driverLoaded = false;
  if (!driverPresent_ || !driverLacks_.empty()) {
    Show(expected::kDriverLoadFailed, false);
    return false;
  }
  modulesHeld = 1;
  driverLoaded = true;
  return true;
}

// The open and the line's set-up, ending in exactly one box: the banner, or what failed.
// A set-up call that fails gives the handle back at once.
//
// On the sender's thread a stop ends the set-up before the next call: the handle it may hold
// then is given back by the host once the sender has stopped. Only the last call's success
// is not looked back on: the interface is set up then.
bool Model::InitInterface(bool onSender) {
  interfaceOpen = false;
  const HandleId handle = OpenCall(onSender);
  if (handle == 0) {
    Show(expected::kOpenFailed, onSender);
    return false;
  }
  ftHandle = handle;
  handleHeld = true;
  for (const SetUpCall& call : SetUpCalls()) {
    if (stopping_) {
      return false;
    }
    if (!Call(call.name, handle, call.args, onSender)) {
      if (stopping_) {
        return false;
      }
      CloseQuietly(onSender);
      Show(call.failure, onSender);
      return false;
    }
  }
  bytesWritten = 0;
  startCode = 0;
  interfaceOpen = true;
  Show(expected::kBanner, onSender);
  return true;
}

// OnProcessDetach, then the end of the library, which gives back a driver load still held. A
// handle whose close the driver refused is lost with the record.
void Model::UnloadHooks() {
  CloseOnHost();
  if (handleHeld) {
    abandoned_.insert(ftHandle);
  }
  if (driverLoaded) {
    modulesHeld = 0;
  }
  e_.modulesAfterUnload = modulesHeld;
  modulesHeld = 0;
}

void Model::AtLoad() {
  frame = Frame{};
  dmxRate = 30;
  startCode = 0;
  ftHandle = 0;
  bytesWritten = 0;
  interfaceOpen = false;
  handleHeld = false;
  driverLoaded = false;
  sender = SenderAt::None;
}

// ---- The sender

Expectation Model::SenderTurn(int answer) {
  Turn(answer);
  return End();
}

// The host's call comes in the middle of the sender's turn: its stop meets the sender in the
// call it is making then, and the host's call goes on once the sender has ended.
Expectation Model::StopInCall(int call, Stopper stopper) {
  callsUntilStop_ = call + 1;
  Turn(kAnswerOk);
  callsUntilStop_ = 0;
  switch (stopper) {
  case Stopper::CloseDmx:
    e_.result = CloseOnHost();
    break;
  case Stopper::Lumivar:
    e_.result = LumivarOnHost();
    break;
  case Stopper::Reload:
    UnloadHooks();
    AtLoad();
    break;
  }
  return End();
}

void Model::Turn(int answer) {
  switch (sender) {
  case SenderAt::None:
    break;
  case SenderAt::Start:
  case SenderAt::SetUpBox: // whatever the set-up's outcome, sending starts anew
    Pass();
    break;
  case SenderAt::Pause:
    if (passFailed_) {
      Show(expected::kQuestion, true);
      sender = SenderAt::Question;
    } else {
      Pass();
    }
    break;
  case SenderAt::StartCodeError:
    SlotWrite();
    break;
  case SenderAt::SlotsError:
    EndPass();
    break;
  case SenderAt::Question:
    if (answer == kAnswerYes) {
      Show(expected::kReconnect, true);
      sender = SenderAt::ReconnectNotice;
    } else {
      Show(expected::kDisabled, true);
      sender = SenderAt::Disabled;
    }
    break;
  case SenderAt::ReconnectNotice:
    // The stale handle is given back first, or the device would stay taken.
    if (handleHeld) {
      CloseQuietly(true);
    }
    if (!stopping_) {
      InitInterface(true);
      sender = SenderAt::SetUpBox;
    }
    break;
  case SenderAt::Disabled:
    CloseOnSender();
    break;
  case SenderAt::ClosingBox:
    sender = SenderAt::None;
    break;
  }
}

// Break, start code and slots on the handle in use, when the interface is open; a pass with
// the interface closed fails without a call. A failed write is told in its own box and the
// pass still goes on to its end. A stop is looked for after every call.
void Model::Pass() {
  passFailed_ = false;
  if (!interfaceOpen) {
    passFailed_ = true;
    EndPass();
    return;
  }
  passHandle_ = ftHandle;
  Call("FT_SetBreakOn", passHandle_, {}, true); // break statuses are not looked at
  if (stopping_) {
    return;
  }
  Call("FT_SetBreakOff", passHandle_, {}, true);
  if (stopping_) {
    return;
  }
  if (Call("FT_Write", passHandle_, {1}, true)) {
    driver_.lineStartCode = startCode;
    bytesWritten = 1;
  } else {
    passFailed_ = true;
    ShowWriteError(ExpectedBox::Kind::StartCodeWriteFailed, passHandle_);
    sender = SenderAt::StartCodeError;
    return;
  }
  if (stopping_) {
    return;
  }
  SlotWrite();
}

void Model::SlotWrite() {
  if (Call("FT_Write", passHandle_, {static_cast<std::uint32_t>(kSlots)}, true)) {
    e_.frames.push_back({driver_.lineStartCode, frame});
    bytesWritten = static_cast<std::uint32_t>(kSlots);
  } else {
    passFailed_ = true;
    ShowWriteError(ExpectedBox::Kind::SlotsWriteFailed, passHandle_);
    sender = SenderAt::SlotsError;
    return;
  }
  if (!stopping_) {
    EndPass();
  }
}

void Model::EndPass() {
  e_.pauses.push_back(PauseOf(dmxRate));
  sender = SenderAt::Pause;
}

// After the user declined: the interface is closed when it is open, then the sender ends.
void Model::CloseOnSender() {
  if (!interfaceOpen) {
    sender = SenderAt::None;
    return;
  }
  if (!Call("FT_Close", ftHandle, {}, true)) {
    Show(expected::kCloseFailed, true);
  } else {
    handleHeld = false;
    interfaceOpen = false;
    Show(expected::kClosed, true);
  }
  sender = SenderAt::ClosingBox;
}

// ---- Bursts

bool Model::SenderCanRunFree() const {
  const bool aboutToPass = sender == SenderAt::Start || (sender == SenderAt::Pause && !passFailed_);
  return aboutToPass && interfaceOpen && !driver_.Unplugged() &&
         !driver_.CanFail("FT_SetBreakOn") && !driver_.CanFail("FT_SetBreakOff") &&
         !driver_.CanFail("FT_Write");
}

Expectation Model::Burst(const fuzz::Burst& burst, bool senderRunsFree) {
  FreeRun& run = e_.freeRun;
  if (senderRunsFree) {
    run.runs = true;
    run.handle = ftHandle;
    run.passes = burst.end == Burst::End::WaitForPasses ? burst.passes : -1;
    run.startCodes = {startCode};
    run.pauses = {PauseOf(dmxRate)};
    run.frameBefore = frame;
  }
  run.writers = burst.writers;
  run.updates = burst.updates;
  for (const Setter& setter : burst.setters) {
    if (setter.startCode) {
      startCode = static_cast<std::uint8_t>(setter.value & 0xFF);
      Show(expected::StartCodeChanged(startCode), false);
      run.startCodes.push_back(startCode);
    } else {
      dmxRate = setter.value;
      Show(expected::RateChanged(setter.value), false);
      run.pauses.push_back(PauseOf(dmxRate));
    }
  }
  learnFrame_ = burst.writers > 0;
  if (senderRunsFree) {
    if (burst.end == Burst::End::WaitForPasses) {
      learnLineStartCode_ = true;
      bytesWritten = static_cast<std::uint32_t>(kSlots);
      passFailed_ = false;
      sender = SenderAt::Pause;
    } else {
      // The stop may come between a start code write and its slot write.
      driver_.lineStartCode.reset();
      bytesWritten.reset();
    }
  }
  switch (burst.end) {
  case Burst::End::WaitForPasses:
    break;
  case Burst::End::CloseDmx:
    e_.result = CloseOnHost();
    break;
  case Burst::End::Lumivar:
    e_.result = LumivarOnHost();
    break;
  case Burst::End::Reload:
    learnFrame_ = false; // the writers are done before the unload; the frame is all zeros after it
    UnloadHooks();
    AtLoad();
    break;
  }
  return End();
}

void Model::Learn(const Frame& frameKept, std::optional<std::uint8_t> lastLineStartCode) {
  if (learnFrame_) {
    frame = frameKept;
  }
  if (learnLineStartCode_) {
    driver_.lineStartCode = lastLineStartCode;
  }
  learnFrame_ = false;
  learnLineStartCode_ = false;
}

} // namespace fuzz
