/*
 * Compares what the fakes recorded during one fuzz step with what the model expects, and aborts
 * with the list of steps at the first difference. BeginStep notes the sender's thread and the box
 * it waits in, then the step runs, then EndStep reads the records added since the step before. A
 * burst's calls, frames and pauses come first in those records and are checked by looser rules,
 * since their number and timing can vary; the rest must match one for one. The model names handles
 * by small ids, and Bind ties each id to a real handle when a driver call first shows it. Resolve
 * depends on those ties, so calls are checked before boxes and state.
 */
#include "core_checks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "expected_boxes.h"
#include "fake_driver.h"

namespace fuzz {
namespace {

using Place = fakes::FakePlatform::Place;

fakes::FakeDriver& Driver() { return fakes::FakeDriver::Instance(); }

// Prints a handle in hexadecimal for messages. A null handle comes out as plain 0, because the #
// flag adds no 0x prefix to zero.
std::string HandleText(d2xx::Handle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%#llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
  return text;
}

// A box that is due: its whole text, or for a write error the text before the handle.
struct DueBox {
  std::string text;
  std::optional<d2xx::Handle> handle; // the handle a write-error box ends with
};

// The texts hold title and message joined by " / ", the same form CheckBoxes builds from a shown
// box. `handle` is used only for the two write-error kinds; a plain box ignores it, so the caller
// may pass null.
DueBox DueOf(const ExpectedBox& box, d2xx::Handle handle) {
  switch (box.kind) {
  case ExpectedBox::Kind::StartCodeWriteFailed:
    return {"Inside the Thread / Error sending the start code \rValor hwnd = ", handle};
  case ExpectedBox::Kind::SlotsWriteFailed:
    return {"Inside the Thread / Error sending the DmxArray \rValor hwnd = ", handle};
  case ExpectedBox::Kind::Plain:
    break;
  }
  return {box.text, std::nullopt};
}

// For messages only. The handle appears in hexadecimal between angle brackets, so the result is
// not the exact text of a write-error box and must not be compared with one.
std::string Describe(const DueBox& due) {
  return due.handle ? due.text + "<" + HandleText(*due.handle) + " in signed decimal>" : due.text;
}

// A write-error box ends with its handle as a signed decimal number. The number is read back
// here, not written out as the library writes it, so that a number other than the handle's
// whole value (the handle cut to 32 bits, say: the fake's handles lie above 4 GiB) shows.
bool Shows(const DueBox& due, const std::string& shown) {
  if (!due.handle) {
    return shown == due.text;
  }
  // A shown text shorter than the prefix also fails here, so the pointer past the prefix below
  // stays inside the string.
  if (shown.compare(0, due.text.size(), due.text) != 0) {
    return false;
  }
  const char* const end = shown.data() + shown.size();
  std::intptr_t number = 0;
  // from_chars takes a minus sign but no plus sign or leading space, and reports an error for a
  // missing or too large number. Requiring `last == end` also refuses anything after the digits.
  // For the handle 0x100000010 the text must end in 4294967312; a text ending in 16 parses, but
  // fails the comparison.
  const auto [last, error] = std::from_chars(shown.data() + due.text.size(), end, number);
  return error == std::errc() && last == end &&
         static_cast<std::uintptr_t>(number) == reinterpret_cast<std::uintptr_t>(*due.handle);
}

// Every argument brings its own leading comma, so the text can directly follow a handle: {1, 2}
// gives ", 1, 2", and no arguments give an empty text.
std::string ArgsText(const std::vector<std::uint32_t>& args) {
  std::string text;
  for (const std::uint32_t arg : args) {
    text += ", " + std::to_string(arg);
  }
  return text;
}

std::string Show(const ExpectedCall& call) {
  return call.name + "(#" + std::to_string(call.handle) + ArgsText(call.args) + ") on the " +
         (call.onSender ? "sender" : "host");
}

// Every sender state but the three named counts as waiting in a box, so a new state that is not a
// box needs its own case. Running and Call are never returned: a sender still found in either when
// the step is checked fails CheckState.
Place PlaceOf(SenderAt at) {
  switch (at) {
  case SenderAt::None:
    return Place::Finished;
  case SenderAt::Start:
    return Place::Start;
  case SenderAt::Pause:
    return Place::Pause;
  default:
    return Place::Box;
  }
}

const char* PlaceName(Place place) {
  switch (place) {
  case Place::Running:
    return "running";
  case Place::Start:
    return "at its start";
  case Place::Pause:
    return "in its pause";
  case Place::Box:
    return "in a box";
  case Place::Call:
    return "in a driver call";
  case Place::Finished:
    return "ended";
  }
  // Reached only by a value that is none of the enumerators. Without a default case, compilers can
  // warn when a new place is not handled.
  return "?";
}

// The calls of a burst's sender on its own: passes of these four, over and over.
constexpr const char* kPassCalls[4] = {"FT_SetBreakOn", "FT_SetBreakOff", "FT_Write", "FT_Write"};

} // namespace

// The message is put together only when the rule is broken.
#define LUMIVAR_REQUIRE(holds, what)                                                               \
  do {                                                                                             \
    if (!(holds)) {                                                                                \
      Fail(what);                                                                                  \
    }                                                                                              \
  } while (false)

// Both arguments are kept by reference, so they must outlive the checker; steps added to the list
// later therefore appear in Fail's report. Construct it on the host thread, because host_ takes
// the id of the constructing thread.
Checker::Checker(fakes::FakePlatform& platform, const std::vector<std::string>& steps)
    : platform_(platform), steps_(steps) {}

// Never returns, and the checks rely on that: code after a failed rule would otherwise use a
// missing map entry or an index out of range.
void Checker::Fail(const std::string& what) const {
  std::fprintf(stderr, "\ncore fuzzer: %s\nafter these steps:\n", what.c_str());
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    std::fprintf(stderr, "  %3zu. %s\n", i + 1, steps_[i].c_str());
  }
  std::abort();
}

// Checks a handle seen in a driver call against the model's id for it. Id 0 demands a null handle,
// a known id demands the handle it was first seen with, and a new id learns `actual`. If #1 was
// first seen with handle A, a later call due on #1 but made with B fails here.
d2xx::Handle Checker::Bind(HandleId id, d2xx::Handle actual, const std::string& where) {
  if (id == 0) {
    LUMIVAR_REQUIRE(actual == nullptr,
                    where + ": handle " + HandleText(actual) + " where none was due");
    return nullptr;
  }
  const auto found = handles_.find(id);
  if (found != handles_.end()) {
    LUMIVAR_REQUIRE(found->second == actual, where + ": handle " + HandleText(actual) + " where #" +
                                                 std::to_string(id) + " (" +
                                                 HandleText(found->second) + ") was due");
    return actual;
  }
  LUMIVAR_REQUIRE(actual != nullptr,
                  where + ": no handle where #" + std::to_string(id) + " was due");
  // Two ids must never share a handle, or a call on the wrong one would go unnoticed. Entries are
  // never removed, so this also covers handles that have been closed since.
  for (const auto& [other, handle] : handles_) {
    LUMIVAR_REQUIRE(handle != actual, where + ": the driver's handle #" + std::to_string(id) +
                                          " is the same as its #" + std::to_string(other));
  }
  handles_[id] = actual;
  return actual;
}

// Only looks up and never learns: an id that no checked call has carried ends the run. Id 0 stands
// for no handle and gives null.
d2xx::Handle Checker::Resolve(HandleId id) const {
  if (id == 0) {
    return nullptr;
  }
  const auto found = handles_.find(id);
  LUMIVAR_REQUIRE(found != handles_.end(),
                  "handle #" + std::to_string(id) + " was never used in a call");
  return found->second;
}

// Must run before the step acts. The sender's id is taken now so that calls and boxes can still be
// matched to that thread if the step ends it, and held_ is cleared so that a box from an earlier
// step is not checked again.
void Checker::BeginStep(const Model& model) {
  sender_ = platform_.WorkerId();
  held_.reset();
  if (model.SenderInBox()) {
    held_ = model.SenderBox();
  }
}

// Checks one finished step, then moves the record positions past it. The order of the checks
// matters: CheckFreeCalls finds where the burst's calls end and how many frames it wrote, which
// the later checks take as input, and CheckCalls ties the handle ids that CheckBoxes and
// CheckState resolve.
void Checker::EndStep(const Expectation& expected, const Outcome& outcome, Model& model,
                      lumivar::Library* library) {
  const std::vector<fakes::DriverCall> calls = Driver().Calls(calls_);
  const std::vector<fakes::SentFrame> frames = Driver().Frames(frames_);
  // Boxes shown before the step are closed for good, but for the one the sender waits in.
  const std::size_t firstBox = held_ ? std::min(*held_, boxes_) : boxes_;
  // The list may start before boxes_, at the box the sender was waiting in, because the step can
  // change whether that older box was taken away. CheckBoxes gets firstBox to tell old boxes from
  // new ones.
  const std::vector<fakes::ShownBox> boxes = platform_.Boxes(firstBox);
  const std::vector<std::uint32_t> pauses = platform_.Pauses(pauses_);

  auto show = [](const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : std::string("none");
  };
  // The optionals are compared whole, so a result where none was due fails just as a wrong number
  // does.
  LUMIVAR_REQUIRE(outcome.result == expected.result, "the result is " + show(outcome.result) +
                                                         " where " + show(expected.result) +
                                                         " was due");
  LUMIVAR_REQUIRE(outcome.modulesAfterUnload == expected.modulesAfterUnload,
                  "after OnProcessDetach the library holds " + show(outcome.modulesAfterUnload) +
                      " driver loads where " + show(expected.modulesAfterUnload) + " were due");

  std::size_t slotWrites = 0;
  const std::size_t freeCalls = CheckFreeCalls(expected.freeRun, calls, slotWrites);
  CheckCalls(expected, calls, freeCalls);
  CheckBoxes(expected, boxes, firstBox);
  std::optional<std::uint8_t> lastStartCode;
  CheckFrames(expected, frames, slotWrites, lastStartCode);
  CheckPauses(expected, pauses, freeCalls);
  if (expected.frameFromBurst || expected.freeRun.runs) {
    Frame kept{};
    if (expected.frameFromBurst) {
      LUMIVAR_REQUIRE(library != nullptr, "a burst's frame kept without a library");
      library->CopyFrame(kept.data());
      int writer = 0;
      int sequence = 0;
      // Any writer may have been the last to hand over a frame, but it must have been that
      // writer's final one: with 5 updates each, only sequence 4 is accepted, from any writer.
      LUMIVAR_REQUIRE(ReadBurstFrame(kept, writer, sequence) && writer < expected.freeRun.writers &&
                          sequence == expected.freeRun.updates - 1,
                      "after the burst the library keeps a frame that is no writer's last");
    }
    // Has to come before CheckState, which compares the library's frame and start code with the
    // model's. lastStartCode is empty if the burst wrote no slots.
    model.Learn(kept, lastStartCode);
  }
  CheckState(model, library);

  calls_ += calls.size();
  frames_ += frames.size();
  // Set, not added to, because the list can contain boxes already counted: with 5 boxes known and
  // a list of 4 starting at box 2, the new total is 6, not 9.
  boxes_ = firstBox + boxes.size();
  pauses_ += pauses.size();
}

// Takes the unbroken run of sender calls at the front and returns its length, so any calls the
// model lists after a burst must begin with one from another thread. Ten calls make two whole
// passes and the two break calls of a third, with slotWrites raised by 2.
std::size_t Checker::CheckFreeCalls(const FreeRun& run, const std::vector<fakes::DriverCall>& calls,
                                    std::size_t& slotWrites) {
  if (!run.runs) {
    return 0;
  }
  std::size_t i = 0;
  for (; i < calls.size() && calls[i].thread == sender_; ++i) {
    const fakes::DriverCall& call = calls[i];
    const std::string where = "call " + std::to_string(i) + " of the sender on its own";
    LUMIVAR_REQUIRE(call.name == kPassCalls[i % 4],
                    where + ": " + call.name + " where " + kPassCalls[i % 4] + " was due");
    Bind(run.handle, call.handle, where);
    // Positions 2 and 3 of a pass are the writes: first the single start code byte, then all the
    // slots. Only the second kind is counted, as CheckFrames expects one frame on the line for
    // each.
    if (i % 4 >= 2) {
      const std::uint32_t count = i % 4 == 2 ? 1 : static_cast<std::uint32_t>(kSlots);
      LUMIVAR_REQUIRE(call.args == std::vector<std::uint32_t>{count},
                      where + ": a write of" + ArgsText(call.args) + " bytes where " +
                          std::to_string(count) + " were due");
      slotWrites += i % 4 == 3 ? 1 : 0;
    }
  }
  // A negative `passes` means the number is not fixed, and the sender may then have stopped
  // partway through a pass.
  if (run.passes >= 0) {
    LUMIVAR_REQUIRE(i == 4 * static_cast<std::size_t>(run.passes),
                    "the sender on its own made " + std::to_string(i) + " calls where " +
                        std::to_string(run.passes) + " passes of four were due");
  }
  return i;
}

void Checker::CheckCalls(const Expectation& expected, const std::vector<fakes::DriverCall>& calls,
                         std::size_t freeCalls) {
  // Called only inside failing checks, so it costs nothing on a good step. Any thread other than
  // the host's is printed as the sender.
  auto list = [&] {
    std::string text = "\n  made:";
    for (std::size_t i = freeCalls; i < calls.size(); ++i) {
      text += "\n    " + calls[i].name + "(" + HandleText(calls[i].handle) +
              ArgsText(calls[i].args) + ") on the " +
              (calls[i].thread == host_ ? "host" : "sender");
    }
    text += "\n  due:";
    for (const ExpectedCall& call : expected.calls) {
      text += "\n    " + Show(call);
    }
    return text;
  };
  // The counts are compared first so that the loop below can index both lists. The subtraction
  // cannot wrap, as freeCalls is at most the size of `calls`.
  LUMIVAR_REQUIRE(calls.size() - freeCalls == expected.calls.size(),
                  "the step made " + std::to_string(calls.size() - freeCalls) +
                      " driver calls where " + std::to_string(expected.calls.size()) + " were due" +
                      list());
  for (std::size_t k = 0; k < expected.calls.size(); ++k) {
    const fakes::DriverCall& call = calls[freeCalls + k];
    const ExpectedCall& due = expected.calls[k];
    const std::string where = "driver call " + std::to_string(k + 1) + " of the step";
    // The handle is left out here because the model knows it only by id; Bind compares it, or
    // learns it on first use.
    LUMIVAR_REQUIRE(call.name == due.name && call.args == due.args &&
                        call.thread == (due.onSender ? sender_ : host_),
                    where + " is not " + Show(due) + list());
    Bind(due.handle, call.handle, where);
  }
}

void Checker::CheckBoxes(const Expectation& expected, const std::vector<fakes::ShownBox>& boxes,
                         std::size_t first) {
  std::vector<DueBox> due;
  for (const ExpectedBox& box : expected.boxes) {
    // Resolve ends the run for an id not yet seen in a call, so it is asked only for the boxes
    // whose text ends with a handle.
    due.push_back(
        DueOf(box, box.kind == ExpectedBox::Kind::Plain ? nullptr : Resolve(box.handle)));
  }
  // Counts only the boxes new in this step. With 5 boxes known and a list of 4 starting at box 2,
  // that is 2 + 4 - 5 = 1, and the new one sits at index 5 - 2 = 3.
  const std::size_t shown = first + boxes.size() - boxes_;
  auto list = [&] {
    std::string text = "\n  shown:";
    for (std::size_t i = boxes_ - first; i < boxes.size(); ++i) {
      text += "\n    " + boxes[i].title + " / " + boxes[i].text;
    }
    text += "\n  due:";
    for (const DueBox& box : due) {
      text += "\n    " + Describe(box);
    }
    return text;
  };
  LUMIVAR_REQUIRE(shown == due.size(), "the step showed " + std::to_string(shown) +
                                           " boxes where " + std::to_string(due.size()) +
                                           " were due" + list());
  for (std::size_t k = 0; k < due.size(); ++k) {
    const fakes::ShownBox& box = boxes[boxes_ - first + k];
    const std::string where = "box " + std::to_string(k + 1) + " of the step";
    LUMIVAR_REQUIRE(Shows(due[k], box.title + " / " + box.text),
                    where + " is not \"" + Describe(due[k]) + "\"" + list());
    // Works both ways: the question must offer Yes and No, and no other box may.
    LUMIVAR_REQUIRE(box.yesNo == (due[k].text == expected::kQuestion),
                    where + (box.yesNo ? " asks Yes or No" : " does not ask Yes or No"));
    LUMIVAR_REQUIRE(box.thread == (expected.boxes[k].onSender ? sender_ : host_),
                    where + " is shown on the wrong thread");
    LUMIVAR_REQUIRE(box.takenAway == expected.boxes[k].takenAway,
                    where + " was " + (box.takenAway ? "" : "not ") + "taken away by a stop");
  }
  // Only the box the sender waited in can have been taken away.
  for (const std::size_t box : expected.takenAway) {
    LUMIVAR_REQUIRE(held_ && box == *held_, "the model takes away a box the sender is not in");
  }
  // The held box is older than the step, so the loop over new boxes does not cover it. It must be
  // taken away exactly when the model says so; one that vanishes without a stop fails too. The
  // index cannot wrap, since `first` is never above *held_.
  if (held_) {
    const bool stopped = !expected.takenAway.empty();
    LUMIVAR_REQUIRE(boxes[*held_ - first].takenAway == stopped,
                    "the sender's box " + std::to_string(*held_ + 1) + " of the run (" +
                        boxes[*held_ - first].title + ") was " + (stopped ? "not " : "") +
                        "taken away by the step");
  }
}

// The first slotWrites frames belong to the burst and are judged by order alone; the rest are
// compared one by one with the expected frames. lastStartCode receives the start code of the
// burst's last frame and is left as it was if there is none.
void Checker::CheckFrames(const Expectation& expected, const std::vector<fakes::SentFrame>& frames,
                          std::size_t slotWrites, std::optional<std::uint8_t>& lastStartCode) {
  LUMIVAR_REQUIRE(frames.size() >= slotWrites, "fewer frames on the line than slot writes");
  const FreeRun& run = expected.freeRun;
  // One entry per writer, starting at -1 so that sequence 0 is accepted. A frame may repeat, as
  // the sender can send it again before a new one arrives, but a writer's sequence may not go
  // back. Nothing is required of the order between different writers.
  std::vector<int> lastSequence(static_cast<std::size_t>(run.writers), -1);
  int writer = 0;
  int sequence = 0;
  const bool beforeIsBurstFrame = ReadBurstFrame(run.frameBefore, writer, sequence);
  bool beforeStillInForce = true;
  std::size_t codeAt = 0;
  for (std::size_t k = 0; k < slotWrites; ++k) {
    const fakes::SentFrame& frame = frames[k];
    const std::string where = "frame " + std::to_string(k + 1) + " of the burst";
    const bool isBurstFrame = ReadBurstFrame(frame.slots, writer, sequence) &&
                              writer < run.writers && sequence < run.updates;
    // The earlier frame normally counts only until a burst frame has been seen. If it reads as a
    // burst frame itself, a writer of this burst may hand over the same bytes, so it is then
    // accepted at any point.
    if (frame.slots == run.frameBefore && (beforeStillInForce || beforeIsBurstFrame)) {
      // the frame from before the burst, not yet replaced
    } else if (isBurstFrame) {
      auto& last = lastSequence[static_cast<std::size_t>(writer)];
      LUMIVAR_REQUIRE(sequence >= last, where + " carries writer " + std::to_string(writer) +
                                            "'s frame " + std::to_string(sequence) +
                                            " after its frame " + std::to_string(last));
      last = sequence;
      beforeStillInForce = false;
    } else {
      Fail(where + " is not one whole frame handed over: it begins " +
           std::to_string(frame.slots[0]) + ", " + std::to_string(frame.slots[1]) + ", " +
           std::to_string(frame.slots[2]) + ", " + std::to_string(frame.slots[3]));
    }
    // The position only moves forward, so codes may repeat or be skipped but not return. With
    // codes 0, 5, 9 set in that order, frames carrying 0, 9, 9 pass, while 0, 9, 5 runs off the
    // end of the list at the 5 and fails.
    while (codeAt < run.startCodes.size() && run.startCodes[codeAt] != frame.startCode) {
      ++codeAt;
    }
    LUMIVAR_REQUIRE(codeAt < run.startCodes.size(), where + " carries start code " +
                                                        std::to_string(frame.startCode) +
                                                        ", which was not in force then");
    lastStartCode = frame.startCode;
  }
  LUMIVAR_REQUIRE(frames.size() - slotWrites == expected.frames.size(),
                  "the step put " + std::to_string(frames.size() - slotWrites) +
                      " frames on the line where " + std::to_string(expected.frames.size()) +
                      " were due");
  for (std::size_t k = 0; k < expected.frames.size(); ++k) {
    const fakes::SentFrame& frame = frames[slotWrites + k];
    const ExpectedFrame& due = expected.frames[k];
    const std::string where = "frame " + std::to_string(k + 1) + " of the step";
    // An empty due.startCode means the model does not fix the code for this frame; the slots are
    // compared either way.
    if (due.startCode) {
      LUMIVAR_REQUIRE(frame.startCode == *due.startCode,
                      where + " carries start code " + std::to_string(frame.startCode) + " where " +
                          std::to_string(*due.startCode) + " was due");
    }
    LUMIVAR_REQUIRE(frame.slots == due.slots, where + " does not carry the frame last handed over");
  }
}

void Checker::CheckPauses(const Expectation& expected, const std::vector<std::uint32_t>& pauses,
                          std::size_t freeCalls) {
  const FreeRun& run = expected.freeRun;
  // Also keeps the unsigned subtraction below from wrapping. The expected pauses are the last ones
  // recorded; those before them belong to the burst.
  LUMIVAR_REQUIRE(pauses.size() >= expected.pauses.size(),
                  "the step made " + std::to_string(pauses.size()) + " pauses where " +
                      std::to_string(expected.pauses.size()) + " were due");
  const std::size_t freePauses = pauses.size() - expected.pauses.size();
  if (run.runs) {
    // Each pass ends in its pause; a stop may come anywhere, even before the last pass's pause.
    const std::size_t passes = freeCalls / 4;
    // With an open number of passes, 8 calls allow 2 pauses, or 1 if the stop came before the
    // second. With 9 calls a third pass has begun, so both earlier pauses must be there and only 2
    // fits.
    const bool fits = run.passes >= 0 ? freePauses == static_cast<std::size_t>(run.passes)
                                      : freePauses == passes || (freeCalls % 4 == 0 && passes > 0 &&
                                                                 freePauses == passes - 1);
    LUMIVAR_REQUIRE(fits, "the sender on its own made " + std::to_string(freePauses) +
                              " pauses in " + std::to_string(freeCalls) + " calls");
    // The same forward-only search as for start codes: a pause length may repeat or be skipped,
    // but one already passed over may not come back.
    std::size_t at = 0;
    for (std::size_t k = 0; k < freePauses; ++k) {
      while (at < run.pauses.size() && run.pauses[at] != pauses[k]) {
        ++at;
      }
      LUMIVAR_REQUIRE(at < run.pauses.size(),
                      "pause " + std::to_string(k + 1) + " of the burst lasts " +
                          std::to_string(pauses[k]) + " ms, which was not in force then");
    }
  } else {
    LUMIVAR_REQUIRE(freePauses == 0, "the step made " + std::to_string(pauses.size()) +
                                         " pauses where " + std::to_string(expected.pauses.size()) +
                                         " were due");
  }
  for (std::size_t k = 0; k < expected.pauses.size(); ++k) {
    LUMIVAR_REQUIRE(pauses[freePauses + k] == expected.pauses[k],
                    "pause " + std::to_string(k + 1) + " of the step lasts " +
                        std::to_string(pauses[freePauses + k]) + " ms where " +
                        std::to_string(expected.pauses[k]) + " were due");
  }
}

void Checker::CheckState(const Model& model, lumivar::Library* library) {
  LUMIVAR_REQUIRE(Driver().ClosedHandleCalls() == 0, "a driver call on a handle that is not open");
  LUMIVAR_REQUIRE(Driver().OverlappingCalls() == 0, "two driver calls at once");
  LUMIVAR_REQUIRE(platform_.ModulesHeld() == model.modulesHeld,
                  "the library holds " + std::to_string(platform_.ModulesHeld()) +
                      " driver loads where " + std::to_string(model.modulesHeld) + " were due");
  LUMIVAR_REQUIRE(platform_.ThreadsRunning() <= 1, "more than one sender thread");
  LUMIVAR_REQUIRE(platform_.ThreadsRunning() == (model.SenderAlive() ? 1 : 0),
                  std::string("the sender is ") + (platform_.ThreadsRunning() != 0 ? "" : "not ") +
                      "running where it was " + (model.SenderAlive() ? "" : "not ") + "due to");
  const Place place = platform_.WorkerPlace();
  LUMIVAR_REQUIRE(place == PlaceOf(model.sender), std::string("the sender is ") + PlaceName(place) +
                                                      " where it was due to be " +
                                                      PlaceName(PlaceOf(model.sender)));
  // The comparison covers null as well: when the model has no handle open, Resolve gives null and
  // the driver must hold none.
  const d2xx::Handle driverOpen = Driver().OpenHandle();
  LUMIVAR_REQUIRE(driverOpen == Resolve(model.Driver().OpenHandle()),
                  "the driver holds " + HandleText(driverOpen) + " open where #" +
                      std::to_string(model.Driver().OpenHandle()) + " was due");
  const bool abandoned = model.Abandoned().count(model.Driver().OpenHandle()) != 0;

  // With the library gone there is no state left to compare. The device may stay open only if its
  // handle was abandoned, or if the model still had both a held handle and an open interface at
  // the end.
  if (library == nullptr) {
    LUMIVAR_REQUIRE(driverOpen == nullptr || abandoned || (model.handleHeld && model.interfaceOpen),
                    "the library ended and left the device open without cause");
    return;
  }
  const lumivar::DriverState& state = library->State();
  const d2xx::Handle ftHandle = state.FtHandle;
  LUMIVAR_REQUIRE(state.InterfaceOpen == model.interfaceOpen,
                  std::string("InterfaceOpen is ") + (state.InterfaceOpen ? "set" : "clear") +
                      " where it was due " + (model.interfaceOpen ? "set" : "clear"));
  LUMIVAR_REQUIRE(state.HandleHeld == model.handleHeld,
                  std::string("the library ") + (state.HandleHeld ? "holds" : "does not hold") +
                      " a handle where it was due " + (model.handleHeld ? "to" : "not to"));
  LUMIVAR_REQUIRE(ftHandle == Resolve(model.ftHandle),
                  "FtHandle is " + HandleText(ftHandle) + " where #" +
                      std::to_string(model.ftHandle) + " was due");
  LUMIVAR_REQUIRE(state.StartCode == model.startCode,
                  "StartCode is " + std::to_string(state.StartCode) + " where " +
                      std::to_string(model.startCode) + " was due");
  LUMIVAR_REQUIRE(state.DmxRate == model.dmxRate, "DmxRate is " + std::to_string(state.DmxRate) +
                                                      " where " + std::to_string(model.dmxRate) +
                                                      " was due");
  LUMIVAR_REQUIRE(state.DriverLoaded == model.driverLoaded,
                  std::string("DriverLoaded is ") + (state.DriverLoaded ? "set" : "clear") +
                      " where due " + (model.driverLoaded ? "set" : "clear"));
  // Compared only when the model can tell the value; an empty optional leaves it unchecked.
  if (model.bytesWritten) {
    LUMIVAR_REQUIRE(state.BytesWritten == *model.bytesWritten,
                    "BytesWritten is " + std::to_string(state.BytesWritten) + " where " +
                        std::to_string(*model.bytesWritten) + " was due");
  }
  Frame kept{};
  library->CopyFrame(kept.data());
  LUMIVAR_REQUIRE(kept == model.frame, "the library keeps another frame than the last handed over");

  // The rules that tie the record to the driver.
  if (state.InterfaceOpen) {
    // The null test is needed because a null FtHandle would equal driverOpen whenever the driver
    // has nothing open.
    LUMIVAR_REQUIRE(state.HandleHeld && ftHandle != nullptr && ftHandle == driverOpen,
                    "the interface is open with a handle that the driver does not hold open");
  }
  if (state.HandleHeld) {
    LUMIVAR_REQUIRE(ftHandle == driverOpen,
                    "the library holds a handle that the driver does not hold open");
  }
  // The reverse of the two rules above: those start from what the library claims to hold, this one
  // from what the driver has open, and so finds a handle the library has dropped without closing.
  if (driverOpen != nullptr) {
    LUMIVAR_REQUIRE((state.HandleHeld && ftHandle == driverOpen) || abandoned,
                    "the driver holds open a handle that the library has lost");
  }
}

} // namespace fuzz
