// The library's core on the fakes, loaded as the system loads it, with the fuzzer's steps
// applied to it. The fake platform's sender thread is stepped, so that a run comes out the
// same every time; only a burst lets threads run freely.
#ifndef LUMIVAR_FUZZ_CORE_RIG_H
#define LUMIVAR_FUZZ_CORE_RIG_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core_steps.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "library.h"

namespace fuzz {

// What a step gave back that the fakes do not record.
struct Outcome {
  std::optional<std::int32_t> result; // of an export
  // StopInCall: whether the stop met the sender inside a call, and where it was then.
  bool heldInCall = false;
  fakes::FakePlatform::Place placeAtStop = fakes::FakePlatform::Place::Finished;
  bool senderRanFree = false; // Burst
  int modulesAfterDetach = 0; // an unload: the driver loads held once OnProcessDetach returned
};

class Rig {
public:
  Rig();

  Outcome Lumivar() { return {library->Lumivar()}; }
  Outcome CloseDmx() { return {library->CloseDmx()}; }
  Outcome UpdateDmx(const std::optional<Frame>& frame) {
    return {library->UpdateDmx(frame ? frame->data() : nullptr)};
  }
  Outcome SetDmxRate(std::int32_t value) { return {library->SetDmxRate(value)}; }
  Outcome SetStartCode(std::int32_t value) { return {library->SetStartCode(value)}; }
  Outcome Reload();
  // OnProcessDetach, then the end of the library's record, as at process end.
  Outcome Unload();
  Outcome SenderTurn(int answer);
  // The sender's turn stops inside its call number `call`, if it gets that far, and the
  // host's call then stops it there.
  Outcome StopInCall(int call, Stopper stopper);
  // Host threads hand over frames while the sender, when `senderRunsFree`, runs passes on
  // its own and this thread calls the setters and then the burst's end.
  Outcome Burst(const fuzz::Burst& burst, bool senderRunsFree);
  // The bursts made so far in the run: the number of the latest.
  int Bursts() const { return bursts_; }

  // Whether some driver call came while no driver load was held.
  bool CalledWithoutDriver() const { return calledWithoutDriver_; }

  fakes::FakePlatform platform;
  std::unique_ptr<lumivar::Library> library;

private:
  void Load();

  // Written while the sender is parked, read by it in its driver calls.
  int callsUntilHeld_ = 0;
  int bursts_ = 0;
  std::atomic<bool> calledWithoutDriver_{false};
};

} // namespace fuzz

#endif
