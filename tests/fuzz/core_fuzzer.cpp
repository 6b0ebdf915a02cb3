// The model-based fuzzer of the library's core: each input decodes into a sequence of steps
// (core_steps.h), which run on the real core over the fake driver and a fake platform whose
// sender thread the fuzzer steps, so that a run comes out the same every time. The model
// (core_model.h) says beforehand what each step must do, and the checks (core_checks.h)
// compare, after every step. Only a burst lets threads run freely, for what concurrency
// alone can show.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "byte_reader.h"
#include "core_checks.h"
#include "core_model.h"
#include "core_steps.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "input_count.h"
#include "library.h"

namespace {

fuzz::InputCount inputs("fuzz_core");

fakes::FakeDriver& Driver() { return fakes::FakeDriver::Instance(); }

// The library on the fakes, loaded as the system loads it, with the steps applied to it.
class Rig {
public:
  Rig() {
    platform.steppedThreads = true;
    Driver().SetWriteMicros(0);
    // The sender parks inside the call that brings callsUntilHeld_ to 0.
    Driver().SetCallHook([this](const std::string&) {
      if (callsUntilHeld_ > 0 && --callsUntilHeld_ == 0) {
        platform.HoldInCall();
      }
    });
    Load();
  }

  fuzz::Outcome Apply(const fuzz::Step& step, bool senderRunsFree) {
    using fuzz::StepKind;
    switch (step.kind) {
    case StepKind::Lumivar:
      return {library->Lumivar(), {}};
    case StepKind::CloseDmx:
      return {library->CloseDmx(), {}};
    case StepKind::UpdateDmx:
      return {library->UpdateDmx(step.frame ? step.frame->data() : nullptr), {}};
    case StepKind::SetDmxRate:
      return {library->SetDmxRate(step.value), {}};
    case StepKind::SetStartCode:
      return {library->SetStartCode(step.value), {}};
    case StepKind::Reload:
      return Reload();
    case StepKind::Fail:
      Driver().Fail(step.entryPoint, step.count, step.succeedFirst);
      break;
    case StepKind::Unplug:
      Driver().Unplug();
      break;
    case StepKind::PlugBack:
      Driver().PlugBack();
      break;
    case StepKind::DriverModule:
      platform.driverPresent = step.flag;
      platform.missingEntryPoint = step.entryPoint;
      break;
    case StepKind::ThreadStart:
      platform.threadsCanStart = step.flag;
      break;
    case StepKind::SenderTurn:
      platform.MoveOn(step.value);
      break;
    case StepKind::StopInCall:
      return StopInCall(step.call, step.stopper);
    case StepKind::Burst:
      return Burst(step.burst, senderRunsFree);
    }
    return {};
  }

  // OnProcessDetach, then the end of the library's record, as at process end.
  fuzz::Outcome Unload() {
    library->OnProcessDetach();
    const int held = platform.ModulesHeld();
    library.reset();
    return {{}, held};
  }

  fakes::FakePlatform platform;
  std::unique_ptr<lumivar::Library> library;

private:
  // Written while the sender is parked, read by it in its driver calls.
  int callsUntilHeld_ = 0;

  void Load() {
    library = std::make_unique<lumivar::Library>(platform);
    library->OnProcessAttach();
  }

  // The sender's turn stops inside its call number `call`, if it gets that far, and the host's
  // call then stops it there.
  fuzz::Outcome StopInCall(int call, fuzz::Stopper stopper) {
    callsUntilHeld_ = call + 1;
    platform.MoveOn(fakes::kOk);
    callsUntilHeld_ = 0;
    switch (stopper) {
    case fuzz::Stopper::CloseDmx:
      return {library->CloseDmx(), {}};
    case fuzz::Stopper::Lumivar:
      return {library->Lumivar(), {}};
    case fuzz::Stopper::Reload:
      return Reload();
    }
    return {};
  }

  fuzz::Outcome Reload() {
    fuzz::Outcome outcome = Unload();
    Load();
    return outcome;
  }

  // Host threads hand over frames while the sender, when it may, runs passes on its own and
  // this thread calls the setters and then the burst's end.
  fuzz::Outcome Burst(const fuzz::Burst& burst, bool senderRunsFree) {
    using End = fuzz::Burst::End;
    if (senderRunsFree) {
      platform.RunFree(burst.end == End::WaitForPasses ? burst.passes : -1);
    }
    std::vector<std::thread> writers;
    writers.reserve(static_cast<std::size_t>(burst.writers));
    for (int writer = 0; writer < burst.writers; ++writer) {
      writers.emplace_back([this, writer, updates = burst.updates] {
        for (int sequence = 0; sequence < updates; ++sequence) {
          const fuzz::Frame frame = fuzz::BurstFrame(writer, sequence);
          library->UpdateDmx(frame.data());
        }
      });
    }
    for (const fuzz::Setter& setter : burst.setters) {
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
    fuzz::Outcome outcome;
    switch (burst.end) {
    case End::WaitForPasses:
      joinWriters();
      platform.WaitUntilParked();
      break;
    case End::CloseDmx:
      outcome.result = library->CloseDmx();
      joinWriters();
      break;
    case End::Lumivar:
      outcome.result = library->Lumivar();
      joinWriters();
      break;
    case End::Reload:
      joinWriters(); // the record must outlive every call into it
      outcome = Reload();
      break;
    }
    return outcome;
  }
};

fuzz::Expectation Expect(fuzz::Model& model, const fuzz::Step& step, bool senderRunsFree) {
  using fuzz::StepKind;
  switch (step.kind) {
  case StepKind::Lumivar:
    return model.Lumivar();
  case StepKind::CloseDmx:
    return model.CloseDmx();
  case StepKind::UpdateDmx:
    return model.UpdateDmx(step.frame);
  case StepKind::SetDmxRate:
    return model.SetDmxRate(step.value);
  case StepKind::SetStartCode:
    return model.SetStartCode(step.value);
  case StepKind::Reload:
    return model.Reload();
  case StepKind::Fail:
    model.Fail(step.entryPoint, step.count, step.succeedFirst);
    break;
  case StepKind::Unplug:
    model.Unplug();
    break;
  case StepKind::PlugBack:
    model.PlugBack();
    break;
  case StepKind::DriverModule:
    model.SetDriverModule(step.flag, step.entryPoint);
    break;
  case StepKind::ThreadStart:
    model.SetThreadsCanStart(step.flag);
    break;
  case StepKind::SenderTurn:
    return model.SenderTurn(step.value);
  case StepKind::StopInCall:
    return model.StopInCall(step.call, step.stopper);
  case StepKind::Burst:
    return model.Burst(step.burst, senderRunsFree);
  }
  return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  inputs.Add();
  fuzz::ByteReader input(data, size);
  const std::vector<fuzz::Step> steps = fuzz::DecodeSteps(input);

  std::vector<std::string> log;
  Rig rig;
  fuzz::Model model;
  fuzz::Checker checker(rig.platform, log);
  for (const fuzz::Step& step : steps) {
    log.push_back(fuzz::Describe(step));
    const bool senderRunsFree = step.kind == fuzz::StepKind::Burst && model.SenderCanRunFree();
    checker.BeginStep(model);
    const fuzz::Expectation expected = Expect(model, step, senderRunsFree);
    const fuzz::Outcome outcome = rig.Apply(step, senderRunsFree);
    checker.EndStep(expected, outcome, model, rig.library.get());
  }
  log.emplace_back("the library is unloaded at the end");
  checker.BeginStep(model);
  const fuzz::Expectation expected = model.Unload();
  const fuzz::Outcome outcome = rig.Unload();
  checker.EndStep(expected, outcome, model, nullptr);
  return 0;
}
