// The sender thread: keeps the DMX line alive frame after frame (break, start code, 512
// slots, pause) and, when a write fails, asks the user whether to reconnect.
#include "library.h"
#include "message_text.h"
#include "messages.h"

namespace lumivar {
namespace {

// The system's sleep takes an unsigned count, so a negative pause would stall the sender for
// weeks; it means no pause instead.
std::uint32_t PauseMilliseconds(std::int32_t dmxRate) {
  return dmxRate > 0 ? static_cast<std::uint32_t>(dmxRate) : 0;
}

// The handle as the write-error texts show it: all its bits read as a signed number, 32 of
// them in a 32-bit library and 64 in a 64-bit one.
std::intptr_t HandleInDecimal(d2xx::Handle handle) {
  return static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(handle));
}

} // namespace

void Library::SendFrames(WorkerThread& sender) {
  while (SendUntilFailure(sender) && Reconnect(sender)) {
  }
}

// Sends passes until one fails (true) or a stop is requested (false). A stop is obeyed
// between any two driver calls, after every box and in the pause.
bool Library::SendUntilFailure(WorkerThread& sender) {
  const auto stopped = [&sender] { return sender.StopRequested(); };
  bool failed = false;
  while (!failed) {
    if (stopped()) {
      return false;
    }
    // After a failed reconnect the set-up has already given its handle back; the pass then
    // makes no driver call and only waits out its pause before the question comes back.
    if (state_.InterfaceOpen) {
      const d2xx::Handle handle = state_.FtHandle;
      state_.Driver.FT_SetBreakOn(handle);  // break statuses are not looked at: a lost
      if (stopped()) {                      // interface shows in the writes that follow
        return false;
      }
      state_.Driver.FT_SetBreakOff(handle);
      if (stopped()) {
        return false;
      }
      failed = !WriteStartCode(handle);
      if (stopped()) {
        return false;
      }
      failed = !WriteSlots(handle) || failed;
      if (stopped()) {
        return false;
      }
    } else {
      failed = true;
    }
    sender.Pause(PauseMilliseconds(state_.DmxRate));
    if (stopped()) {
      return false;
    }
  }
  return true;
}

bool Library::WriteStartCode(d2xx::Handle handle) {
  const std::uint8_t startCode = state_.StartCode;
  if (state_.Driver.FT_Write(handle, &startCode, 1, &state_.BytesWritten) == d2xx::kOk) {
    return true;
  }
  ReportWriteFailure(messages::kStartCodeWriteFailed, handle);
  return false;
}

bool Library::WriteSlots(d2xx::Handle handle) {
  state_.DmxArray.Take(sendBuffer_);
  if (state_.Driver.FT_Write(handle, sendBuffer_, kFrameSlots, &state_.BytesWritten) ==
      d2xx::kOk) {
    return true;
  }
  ReportWriteFailure(messages::kSlotsWriteFailed, handle);
  return false;
}

void Library::ReportWriteFailure(const char* text, d2xx::Handle handle) {
  platform_.Notify(messages::kInsideThreadTitle,
                   TextWithNumber(text, HandleInDecimal(handle)).Text());
}

// Asks whether to reconnect. True: the set-up has been tried again (whatever its outcome) and
// sending resumes. False: the sender ends, either stopped or after the user declined.
bool Library::Reconnect(WorkerThread& sender) {
  const int answer = platform_.AskYesNo(messages::kSendingLostTitle, messages::kAskReconnect);
  if (sender.StopRequested()) {
    return false; // the question was taken away; its answer is not acted on
  }
  if (answer != kAnswerYes) {
    platform_.Notify(messages::kInfo, messages::kDisabled);
    if (!sender.StopRequested()) {
      CloseFromSender(sender);
    }
    return false;
  }
  platform_.Notify(messages::kReconnectTitle, messages::kCheckConnection);
  if (sender.StopRequested()) {
    return false;
  }
  // The stale handle still holds the device: while it is open a new FT_Open of a device that
  // is still attached fails, and every attempt would leave one more handle behind.
  if (state_.HandleHeld) {
    CloseHandleQuietly();
  }
  InitInterface(&sender);
  return true;
}

} // namespace lumivar
