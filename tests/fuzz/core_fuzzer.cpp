// The core fuzzer: each input decodes into a sequence of steps (core_steps.h), which run on the
// real core over the fake driver and a fake platform whose sender thread the fuzzer steps
// (core_rig.h), and after every step the judge (core_rules.h) holds what the fakes recorded to
// the rules that the library must keep whatever path it takes. One table of step kinds says
// how each kind is decoded, described, applied and judged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "core_rig.h"
#include "core_rules.h"
#include "core_steps.h"
#include "input_count.h"

namespace fuzz {

// One row of the table that drives a step from input bytes to verdict. The decoder fills in just
// the Step fields that its kind uses, and the other three functions read those same fields, so a
// change to one function usually has to be matched in the rest of its row. The shares of the whole
// table must add up to 16, the range KindOf is given.
struct StepKind {
  unsigned shares; // of the 16 values of a step's first byte, those that choose this kind
  void (*decode)(ByteReader& input, Step& step);
  std::string (*describe)(const Step& step);
  Outcome (*apply)(Rig& rig, const Step& step, bool senderMayRunFree);
  void (*judge)(Judge& judge, const Step& step, const Outcome& outcome);
};

namespace {

// Shared by the whole process, because the fuzzing engine calls the entry point once for each
// input.
fuzz::InputCount inputs("fuzz_core");

fakes::FakeDriver& Driver() { return fakes::FakeDriver::Instance(); }

// Reads nothing, so the next step is decoded from right after the value that chose this kind.
void NoArguments(ByteReader&, Step&) {}

// In the order of the first byte's values, as core_steps.h lists them.
const StepKind kStepKinds[] = {
    {1, NoArguments, [](const Step&) -> std::string { return "Lumivar()"; },
     [](Rig& rig, const Step&, bool) { return rig.Lumivar(); },
     [](Judge& judge, const Step&, const Outcome& outcome) { judge.Lumivar(outcome); }},
    {1, NoArguments, [](const Step&) -> std::string { return "CloseDmx()"; },
     [](Rig& rig, const Step&, bool) { return rig.CloseDmx(); },
     [](Judge& judge, const Step&, const Outcome& outcome) { judge.CloseDmx(outcome); }},
    {1, [](ByteReader& input, Step& step) { step.frame = DecodeFrame(input); },
     [](const Step& step) { return "UpdateDmx(" + DescribeFrame(step.frame) + ")"; },
     [](Rig& rig, const Step& step, bool) { return rig.UpdateDmx(step.frame); },
     [](Judge& judge, const Step& step, const Outcome& outcome) {
       judge.UpdateDmx(step.frame, outcome);
     }},
    {1, [](ByteReader& input, Step& step) { step.value = DecodeRate(input); },
     [](const Step& step) { return "SetDmxRate(" + std::to_string(step.value) + ")"; },
     [](Rig& rig, const Step& step, bool) { return rig.SetDmxRate(step.value); },
     [](Judge& judge, const Step& step, const Outcome& outcome) {
       judge.SetDmxRate(step.value, outcome);
     }},
    {1, [](ByteReader& input, Step& step) { step.value = DecodeStartCode(input); },
     [](const Step& step) { return "SetStartCode(" + std::to_string(step.value) + ")"; },
     [](Rig& rig, const Step& step, bool) { return rig.SetStartCode(step.value); },
     [](Judge& judge, const Step& step, const Outcome& outcome) {
       judge.SetStartCode(step.value, outcome);
     }},
    {1, NoArguments, [](const Step&) -> std::string { return "unload and load the library"; },
     [](Rig& rig, const Step&, bool) { return rig.Reload(); },
     [](Judge& judge, const Step&, const Outcome& outcome) { judge.Reload(outcome); }},
    {1,
     [](ByteReader& input, Step& step) {
       // The order of these three reads is part of the input format: swapping them gives saved
       // inputs another meaning.
       step.entryPoint = DecodeEntryPoint(input);
       step.count = static_cast<int>(input.Below(8));
       // The top value, 7, becomes -1, which stands for failing without end; 0 to 6 stay as plain
       // counts. A drawn 3 with a succeedFirst of 1 reads "3 times after 1 successes".
       step.count = step.count == 7 ? -1 : step.count;
       step.succeedFirst = static_cast<int>(input.Below(4));
     },
     [](const Step& step) {
       return "fail " + step.entryPoint + " " +
              (step.count < 0 ? std::string("always") : std::to_string(step.count) + " times") +
              " after " + std::to_string(step.succeedFirst) + " successes";
     },
     [](Rig&, const Step& step, bool) {
       // This only scripts the fake: no library call is made here, so the failure shows in a later
       // step that reaches this entry point, and the outcome stays empty.
       Driver().Fail(step.entryPoint, step.count, step.succeedFirst);
       return Outcome{};
     },
     [](Judge& judge, const Step&, const Outcome&) { judge.FakesChanged(); }},
    {1, NoArguments, [](const Step&) -> std::string { return "unplug the device"; },
     [](Rig&, const Step&, bool) {
       Driver().Unplug();
       return Outcome{};
     },
     [](Judge& judge, const Step&, const Outcome&) { judge.FakesChanged(); }},
    {1, NoArguments, [](const Step&) -> std::string { return "plug the device back"; },
     [](Rig&, const Step&, bool) {
       Driver().PlugBack();
       return Outcome{};
     },
     [](Judge& judge, const Step&, const Outcome&) { judge.FakesChanged(); }},
    {1,
     [](ByteReader& input, Step& step) {
       // Of the four values, 1 makes the driver absent, 2 makes it present but lacking one entry
       // point, and 0 and 3 leave it present and whole. The entry point is read for 2 alone, so
       // the other choices use up no further input.
       const unsigned module = input.Below(4);
       step.flag = module != 1;
       if (module == 2) {
         step.entryPoint = DecodeEntryPoint(input);
       }
     },
     [](const Step& step) -> std::string {
       if (!step.flag) {
         return "driver absent";
       }
       return step.entryPoint.empty() ? "driver present"
                                      : "driver present without " + step.entryPoint;
     },
     [](Rig& rig, const Step& step, bool) {
       // Both fields are set at every such step, so a later "driver present" also takes back an
       // entry point that an earlier step removed.
       rig.platform.driverPresent = step.flag;
       rig.platform.missingEntryPoint = step.entryPoint;
       return Outcome{};
     },
     [](Judge& judge, const Step& step, const Outcome&) {
       // An absent driver and one that lacks an entry point come to the same for the judge: in
       // both cases the load must fail.
       judge.DriverModuleChanged(step.flag && step.entryPoint.empty());
     }},
    {1, [](ByteReader& input, Step& step) { step.flag = input.Below(4) != 0; },
     [](const Step& step) -> std::string {
       return step.flag ? "threads can start" : "threads cannot start";
     },
     [](Rig& rig, const Step& step, bool) {
       // Felt only when a sender is next started; one that already runs goes on.
       rig.platform.threadsCanStart = step.flag;
       return Outcome{};
     },
     [](Judge& judge, const Step&, const Outcome&) { judge.FakesChanged(); }},
    {3, [](ByteReader& input, Step& step) { step.value = DecodeAnswer(input); },
     [](const Step& step) { return "sender turn, answer " + std::to_string(step.value); },
     [](Rig& rig, const Step& step, bool) { return rig.SenderTurn(step.value); },
     [](Judge& judge, const Step& step, const Outcome&) { judge.SenderTurn(step.value); }},
    {1,
     [](ByteReader& input, Step& step) {
       // Counted from 0 within the sender's turn. A pass on an open interface makes four calls
       // (break on, break off, two writes), so 2 stops it in the start code write, while 9 is more
       // than that pass makes and the host's call simply follows the turn.
       step.call = static_cast<int>(input.Below(12));
       // The bound must match the number of Stopper values, since the cast itself checks nothing.
       step.stopper = static_cast<Stopper>(input.Below(3));
     },
     [](const Step& step) {
       return "sender turn, and " + std::string(StopperName(step.stopper)) +
              " arrives during its call " + std::to_string(step.call);
     },
     [](Rig& rig, const Step& step, bool) { return rig.StopInCall(step.call, step.stopper); },
     [](Judge& judge, const Step& step, const Outcome& outcome) {
       judge.StopInCall(step.call, step.stopper, outcome);
     }},
    {1, [](ByteReader& input, Step& step) { step.burst = DecodeBurst(input); },
     [](const Step& step) { return DescribeBurst(step.burst); },
     [](Rig& rig, const Step& step, bool senderMayRunFree) {
       // The one kind that heeds the flag: in a burst the sender either makes passes on its own or
       // stays where it waits.
       return rig.Burst(step.burst, senderMayRunFree);
     },
     [](Judge& judge, const Step& step, const Outcome& outcome) {
       judge.Burst(step.burst, outcome);
     }},
};

// Walks the table, taking each row's shares off the value until it falls inside a row. With eleven
// one-share rows ahead of the sender turn, 12 arrives there as 1, below its 3 shares, and is a
// sender turn; 14 arrives as 3, goes on as 0 and picks the next row. Moving a row or changing its
// shares therefore changes what existing inputs mean.
const StepKind& KindOf(unsigned value) {
  for (const StepKind& kind : kStepKinds) {
    if (value < kind.shares) {
      return kind;
    }
    value -= kind.shares;
  }
  return kStepKinds[0]; // not reached: the shares add up to 16
}

std::vector<Step> DecodeSteps(ByteReader& input) {
  std::vector<Step> steps;
  while (!input.AtEnd() && steps.size() < kMaxSteps) {
    Step step;
    // Points into the constant table, so it stays valid when the step is moved into the vector.
    step.kind = &KindOf(input.Below(16));
    step.kind->decode(input, step);
    steps.push_back(std::move(step));
  }
  return steps;
}

} // namespace
} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::inputs.Add();
  fuzz::ByteReader input(data, size);
  // The whole input is decoded before anything runs, so what the library does cannot change which
  // steps follow.
  const std::vector<fuzz::Step> steps = fuzz::DecodeSteps(input);

  std::vector<std::string> log;
  fuzz::Rig rig;
  // Declared after the rig and the log that it is given, and so destroyed before them.
  fuzz::Judge judge(rig, log);
  for (const fuzz::Step& step : steps) {
    // Logged before the step is applied, so the log already names the step if something goes wrong
    // inside it.
    log.push_back(step.kind->describe(step));
    judge.Begin();
    // The judge is asked about the free run before the step is applied, so its answer concerns the
    // state that the previous step left.
    const fuzz::Outcome outcome = step.kind->apply(rig, step, judge.SenderMayRunFree());
    judge.Collect();
    step.kind->judge(judge, step, outcome);
    judge.End();
  }
  log.emplace_back("the library is unloaded at the end");
  // Every input ends with an unload, even one that decodes to no steps, and it goes through the
  // same order of begin, collect, judge and end.
  judge.Begin();
  const fuzz::Outcome outcome = rig.Unload();
  judge.Collect();
  judge.Unload(outcome);
  judge.End();
  return 0;
}
