/*
 * Applies the fuzzer's steps to the library's core on the fakes and gives back what the fakes do
 * not record. The hook set on the driver runs at its calls: it notes one made with no driver load
 * held, and it parks the sender in a chosen call. Unload ends the library's record after
 * OnProcessDetach, and Reload follows that with a new one. A burst sets host threads going, beside
 * a sender that may run on its own.
 */
#include "core_rig.h"

#include <string>
#include <thread>
#include <vector>

namespace fuzz {
namespace {

fakes::FakeDriver& Driver() { return fakes::FakeDriver::Instance(); }

} // namespace

Rig::Rig() {
  platform.steppedThreads = true;
  Driver().SetWriteMicros(0);
  Driver().SetCallHook([this](const std::string&) {
    if (platform.ModulesHeld() == 0) {
      calledWithoutDriver_ = true;
    }
    // The sender parks inside the call that brings callsUntilHeld_ to 0.
    if (callsUntilHeld_ > 0 && --callsUntilHeld_ == 0) {
      platform.HoldInCall();
    }
  });
  Load();
}

void Rig::Load() {
  library = std::make_unique<lumivar::Library>(platform);
  library->OnProcessAttach();
}

Outcome Rig::Unload() {
  library->OnProcessDetach();
  Outcome outcome;
  // Read before the reset, so that a load given back only by the end of the record still counts
  // here.
  outcome.modulesAfterDetach = platform.ModulesHeld();
  library.reset();
  return outcome;
}

Outcome Rig::Reload() {
  Outcome outcome = Unload();
  Load();
  return outcome;
}

Outcome Rig::SenderTurn(int answer) {
  platform.MoveOn(answer);
  return {};
}

Outcome Rig::StopInCall(int call, Stopper stopper) {
  // The hook counts down before it holds, so the count is one more than the call's number: call 0
  // sets 1 and holds the first driver call, call 2 holds the third.
  callsUntilHeld_ = call + 1;
  platform.MoveOn(fakes::kOk);
  // When the turn ended before that call, the count is still above 0, and the stopper's own driver
  // calls would go on bringing it down.
  callsUntilHeld_ = 0;
  const fakes::FakePlatform::Place place = platform.WorkerPlace();
  Outcome outcome;
  switch (stopper) {
  case Stopper::CloseDmx:
    outcome = CloseDmx();
    break;
  case Stopper::Lumivar:
    outcome = Lumivar();
    break;
  case Stopper::Reload:
    outcome = Reload();
    break;
  }
  outcome.placeAtStop = place;
  outcome.heldInCall = place == fakes::FakePlatform::Place::Call;
  return outcome;
}

Outcome Rig::Burst(const fuzz::Burst& burst, bool senderRunsFree) {
  using End = fuzz::Burst::End;
  if (senderRunsFree) {
    platform.RunFree(burst.end == End::WaitForPasses ? burst.passes : -1);
  }
  const int number = ++bursts_;
  std::vector<std::thread> writers;
  writers.reserve(static_cast<std::size_t>(burst.writers));
  for (int writer = 0; writer < burst.writers; ++writer) {
    writers.emplace_back([this, number, writer, updates = burst.updates] {
      for (int sequence = 0; sequence < updates; ++sequence) {
        const Frame frame = BurstFrame({number, writer, sequence});
        library->UpdateDmx(frame.data());
      }
    });
  }
  for (const Setter& setter : burst.setters) {
    if (setter.startCode) {
      library->SetStartCode(setter.value);
    } else {
      library->SetDmxRate(setter.value);
    }
  }
  auto joinWriters = [&writers] {
    for (std::thread& writer : writers) {
      writer.join();
    }
  };
  Outcome outcome;
  switch (burst.end) {
  case End::WaitForPasses:
    joinWriters();
    platform.WaitUntilParked();
    break;
  case End::CloseDmx:
    outcome = CloseDmx();
    joinWriters();
    break;
  case End::Lumivar:
    outcome = Lumivar();
    joinWriters();
    break;
  case End::Reload:
    joinWriters(); // the record must outlive every call into it
    outcome = Reload();
    break;
  }
  outcome.senderRanFree = senderRunsFree;
  return outcome;
}

} // namespace fuzz
