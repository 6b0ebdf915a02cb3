// The record's life (load hooks) and the frame and timing settings.
#include "library.h"

#include "message_text.h"
#include "messages.h"

namespace lumivar {

Library::Library(Platform& platform) : platform_(platform), state_(platform) {}

// The end of the static set-up: a driver load that UnloadDriver did not give back (one kept
// from before a failed reload) is released here, after the hooks have run.
Library::~Library() {
  if (state_.DriverModule != nullptr) {
    platform_.ReleaseDriverModule(state_.DriverModule);
  }
}

void Library::OnProcessAttach() {
  state_.DmxArray.Clear();
  state_.DmxRate = 30;
  state_.StartCode = 0;
  state_.FtHandle = nullptr;
  state_.BytesWritten = 0;
  state_.InterfaceOpen = false;
  state_.DriverLoaded = false;
  state_.SenderThread.reset();
}

// The sender is stopped and the device closed before the driver is released, so nothing can
// call into a driver that is gone.
void Library::OnProcessDetach() {
  CloseDmx();
  UnloadDriver();
}

std::int32_t Library::UpdateDmx(const std::uint8_t* frame) {
  if (frame == nullptr) {
    return 0;
  }
  state_.DmxArray.Put(frame);
  return 1;
}

// The value is stored before the confirmation opens: the sender already uses it while the
// box is on screen.
std::int32_t Library::SetDmxRate(std::int32_t milliseconds) {
  state_.DmxRate = milliseconds;
  platform_.Notify(messages::kChangeRateTitle,
                   TextWithNumber(messages::kChangedTo, milliseconds).Text());
  return milliseconds;
}

std::int32_t Library::SetStartCode(std::int32_t startCode) {
  const auto stored = static_cast<std::uint8_t>(startCode & 0xFF);
  state_.StartCode = stored;
  platform_.Notify(messages::kChangeStartCodeTitle,
                   TextWithNumber(messages::kChangedTo, stored).Text());
  return startCode;
}

} // namespace lumivar
