/*
 * Keeps a model of the library's state and reads each step's records against it; a broken rule
 * ends the process through Fail. Begin notes how things stand before a step, Collect fetches the
 * records the step added, the method for that kind of step takes calls and boxes off the host's
 * and the sender's strands in the order due, and End demands that nothing is left over. The model
 * (interface_, held_, at_, passFailed_, rate_, startCode_, frame_) carries over from step to step,
 * so the methods must run in that order, once for each step.
 */
#include "core_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <system_error>

#include "expected_boxes.h"

namespace fuzz {
namespace {

using Place = fakes::FakePlatform::Place;

fakes::FakeDriver& Driver() { return fakes::FakeDriver::Instance(); }

// The rules, as a finding names them.
namespace rule {
constexpr const char* kClosedHandle = "nothing is called on a closed handle";
constexpr const char* kOverlap = "no two driver calls at once";
constexpr const char* kOneSender = "at most one sender thread";
constexpr const char* kDriverLoad =
    "the driver is loaded at most once and for every call; the unload gives it back, the end "
    "any load kept from before a failed one";
constexpr const char* kHeldHandle =
    "the driver holds open only the interface's handle, or one whose close it refused";
constexpr const char* kLumivar = "Lumivar gives 1 exactly when an open and every set-up call "
                                 "succeeded on one handle and a sender started, after Ready";
constexpr const char* kLoad =
    "a driver that is absent or lacks an entry point is told in two boxes, and not called";
constexpr const char* kSetUp =
    "a set-up opens one handle and calls only on it; it ends in one box: the banner, or the one "
    "naming its first failed call once that handle is given back";
constexpr const char* kSameSetUp =
    "a set-up, an open's or a reconnect's, makes the calls of an open's whole set-up, in order and "
    "with their arguments";
constexpr const char* kClose =
    "a close closes the interface's handle once and says Lumivar Closed (1), or says Close Failed "
    "and keeps it; a handle held without an interface is given back silently";
constexpr const char* kStop = "once stopped, the sender makes no driver call, its boxes are taken "
                              "away, and it has ended when the call that stopped it returns";
constexpr const char* kPass = "every sender turn is break on, break off, a 1-byte and a 512-byte "
                              "write on the open handle, then its pause, or it stops";
constexpr const char* kWriteError =
    "a failed write gives its box on the sender's thread, naming the handle";
constexpr const char* kSenderStates =
    "after a failed pass the sender asks; Yes reconnects on its thread, the stale handle given "
    "back first; any other answer gives up and closes";
constexpr const char* kFrames =
    "every frame carries the start code in force and a whole frame handed over, the latest";
constexpr const char* kPauses = "every pause lasts the rate in force, none for a rate of 0 or less";
constexpr const char* kSetter =
    "a setter gives back its argument and confirms the value stored, and does nothing else";
constexpr const char* kUpdate = "UpdateDmx takes a frame (1) and refuses null (0), silently";
constexpr const char* kNothingElse = "a step does nothing beyond what its rules allow";
} // namespace rule

// A pass, call by call.
constexpr const char* kPassCalls[4] = {"FT_SetBreakOn", "FT_SetBreakOff", "FT_Write", "FT_Write"};
// The breaks are recorded without arguments and the writes with their byte count: 1 for the start
// code, then kSlots for the frame.
const std::vector<std::uint32_t> kPassArgs[4] = {{}, {}, {1}, {static_cast<std::uint32_t>(kSlots)}};

const std::string kStartCodeWriteFailed =
    "Inside the Thread / Error sending the start code \rValor hwnd = ";
const std::string kSlotsWriteFailed =
    "Inside the Thread / Error sending the DmxArray \rValor hwnd = ";

// What the user is told when a call of a set-up fails: the box names the call. Keyed by the
// call alone: which calls a set-up makes, with what arguments and in what order, is pinned by
// the open and close tests.
const std::string& FailureBoxOf(const fakes::DriverCall& call) {
  // The map points at the expected texts and lives as long as the program, so the reference given
  // back stays good after the return.
  static const std::map<std::string, const std::string*> boxes = {
      {"FT_Open", &expected::kOpenFailed},
      {"FT_ResetDevice", &expected::kResetFailed},
      {"FT_SetBaudRate", &expected::kBaudRateFailed},
      {"FT_SetDataCharacteristics", &expected::kDataCharacteristicsFailed},
      {"FT_SetFlowControl", &expected::kFlowControlFailed},
      {"FT_ClrRts", &expected::kRtsFailed},
  };
  static const std::string none = "(no box names this call)";
  if (call.name == "FT_Purge") {
    // Two calls of a set-up share this name, so the argument decides: kPurgeTx alone gives one
    // box, kPurgeRx alone the other, and anything else gives the text that no box carries.
    if (call.args == std::vector<std::uint32_t>{d2xx::kPurgeTx}) {
      return expected::kPurgeTxFailed;
    }
    return call.args == std::vector<std::uint32_t>{d2xx::kPurgeRx} ? expected::kPurgeRxFailed
                                                                   : none;
  }
  const auto found = boxes.find(call.name);
  return found == boxes.end() ? none : *found->second;
}

// A write-error box ends with its handle as a signed decimal number. The number is read back
// here, not written out as the library writes it, so that a number other than the handle's
// whole value (the handle cut to 32 bits, say: the fake's handles lie above 4 GiB) shows.
bool NamesHandle(const std::string& shown, const std::string& prefix, d2xx::Handle handle) {
  if (shown.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  const char* const end = shown.data() + shown.size();
  std::intptr_t number = 0;
  // A number out of range gives an error, and text behind the number leaves last short of end;
  // both count as a mismatch. The handle 0x100000010 must read 4294967312, so a box that says 16,
  // its low 32 bits, fails.
  const auto [last, error] = std::from_chars(shown.data() + prefix.size(), end, number);
  return error == std::errc() && last == end &&
         static_cast<std::uintptr_t>(number) == reinterpret_cast<std::uintptr_t>(handle);
}

Place PlaceOf(SenderAt at) {
  switch (at) {
  case SenderAt::None:
    return Place::Finished;
  case SenderAt::Start:
    return Place::Start;
  case SenderAt::Pause:
    return Place::Pause;
  // The states not named above are those in which the sender waits in a box; a new state that
  // waits elsewhere needs its own case.
  default:
    return Place::Box;
  }
}

const char* PlaceName(Place place) {
  // Indexed by the enumerator's value, so the names must stand in the order of Place's
  // enumerators.
  static const char* const names[] = {"running",  "at its start",     "in its pause",
                                      "in a box", "in a driver call", "ended"};
  return names[static_cast<int>(place)];
}

std::string BoxText(const fakes::ShownBox& box) { return box.title + " / " + box.text; }

} // namespace

Judge::Judge(Rig& rig, const std::vector<std::string>& log) : rig_(rig), log_(log) {}

void Judge::Fail(const char* rule, const std::string& what) const {
  // Does not return: the report goes to stderr with the steps numbered from 1, then abort ends the
  // process.
  std::fprintf(stderr, "\ncore fuzzer: rule \"%s\" broken: %s\nafter these steps:\n", rule,
               what.c_str());
  for (std::size_t i = 0; i < log_.size(); ++i) {
    std::fprintf(stderr, "  %3zu. %s\n", i + 1, log_[i].c_str());
  }
  std::abort();
}

// ---- Around each step

void Judge::Begin() {
  // Both are read before the step, because the step may end this sender and start another. A new
  // sender only becomes sender_ at the next Begin.
  threadsStartedBefore_ = rig_.platform.ThreadsStarted();
  sender_ = rig_.platform.WorkerId();
  senderBox_.reset();
  if (PlaceOf(at_) == Place::Box) {
    const std::vector<fakes::ShownBox> boxes = rig_.platform.Boxes();
    // Searched from the back, since the sender may have shown many boxes and waits in its latest.
    // The index counts from the run's first box, so Stopped can fetch the same box again after the
    // step.
    for (std::size_t i = boxes.size(); i-- > 0;) {
      if (boxes[i].thread == sender_) {
        senderBox_ = i;
        break;
      }
    }
  }
  stopped_ = false;
  framesJudged_ = 0;
  pausesJudged_ = 0;
}

void Judge::Collect() {
  // The counters stand where the last End left them, so only this step's records are fetched. With
  // 12 calls made earlier, firstCall is 12 and calls[3] is call 15 of the run.
  records_.firstCall = calls_;
  records_.calls = Driver().Calls(calls_);
  records_.boxes = rig_.platform.Boxes(boxes_);
  records_.frames = Driver().Frames(frames_);
  records_.pauses = rig_.platform.Pauses(pauses_);
  hostStrand_ = Strand(records_, host_);
  senderStrand_ = Strand(records_, sender_);

  // The rules from here to the end of Collect hold after any kind of step, so they are looked at
  // before a record is read as part of one.
  Require(Driver().ClosedHandleCalls() == 0, rule::kClosedHandle, [&] {
    return std::to_string(Driver().ClosedHandleCalls()) + " calls on a handle that is not open";
  });
  Require(Driver().OverlappingCalls() == 0, rule::kOverlap, [&] {
    return std::to_string(Driver().OverlappingCalls()) +
           " calls came while another was in the driver";
  });
  Require(rig_.platform.ThreadsRunning() <= 1, rule::kOneSender,
          [&] { return std::to_string(rig_.platform.ThreadsRunning()) + " sender threads run"; });
  Require(!rig_.CalledWithoutDriver() && rig_.platform.ModulesHeld() <= 1, rule::kDriverLoad, [&] {
    return rig_.CalledWithoutDriver()
               ? "a driver call came with no driver load held"
               : std::to_string(rig_.platform.ModulesHeld()) + " driver loads are held";
  });
}

void Judge::End() {
  // The step's method has by now taken each call and box it allows; what is still on a strand is
  // something the library did beyond that.
  Require(hostStrand_.Done() && senderStrand_.Done(), rule::kNothingElse, [&] {
    return "left over on the host:" + hostStrand_.Rest() +
           "\n  on the sender:" + senderStrand_.Rest();
  });
  // The strands hold the calls of two threads only. A call from a third is on neither, and shows
  // just as a difference in the counts: 5 recorded against 4 on the strands.
  Require(hostStrand_.Calls() + senderStrand_.Calls() == records_.calls.size(), rule::kNothingElse,
          [&] { return "a thread other than the host and the sender called the driver"; });
  for (const fakes::ShownBox& box : records_.boxes) {
    Require(box.thread == host_ || box.thread == sender_, rule::kNothingElse,
            [&] { return "a thread other than the host and the sender showed " + BoxText(box); });
  }
  Require(framesJudged_ == records_.frames.size(), rule::kFrames, [&] {
    return std::to_string(records_.frames.size()) + " frames went out where " +
           std::to_string(framesJudged_) + " slot writes were made in passes";
  });
  Require(pausesJudged_ == records_.pauses.size(), rule::kPauses, [&] {
    return std::to_string(records_.pauses.size()) + " pauses where " +
           std::to_string(pausesJudged_) + " passes ended";
  });
  // held_ follows the opens and closes that TakeCall read, so a difference means that the driver's
  // own state and its recorded calls disagree.
  const d2xx::Handle open = Driver().OpenHandle();
  Require(open == held_, rule::kHeldHandle, [&] {
    return "the driver holds " + HandleText(open) + " open where the calls leave " +
           HandleText(held_);
  });
  // A handle may stay open after a step for two reasons: it is the interface's, or the driver
  // refused a close of it. A set-up's handle that was just forgotten fits neither.
  Require(held_ == nullptr || held_ == interface_ || refused_.count(held_) != 0, rule::kHeldHandle,
          [&] { return "the driver holds " + HandleText(held_) + " open after the step"; });
  SenderPlace();

  // Moved on only after the checks above, which still need this step's records; the next Collect
  // then begins right behind them.
  calls_ += records_.calls.size();
  boxes_ += records_.boxes.size();
  frames_ += records_.frames.size();
  pauses_ += records_.pauses.size();
}

void Judge::SenderPlace() const {
  const Place place = rig_.platform.WorkerPlace();
  // The same mismatch breaks a different rule depending on the step: after a stop the sender
  // should have ended, otherwise it should wait where the model moved it.
  Require(place == PlaceOf(at_), stopped_ ? rule::kStop : rule::kSenderStates, [&] {
    return std::string("the sender is ") + PlaceName(place) + " where the records put it " +
           PlaceName(PlaceOf(at_));
  });
  const int running = rig_.platform.ThreadsRunning();
  Require(running == (at_ == SenderAt::None ? 0 : 1), stopped_ ? rule::kStop : rule::kSenderStates,
          [&] { return std::to_string(running) + " sender threads still run after the step"; });
}

bool Judge::SenderMayRunFree() const {
  // FreeRun reads from the first call of a pass and uses interface_ unasked, so it needs a sender
  // that is about to begin a pass and a handle to send on. After a failed pass the sender would
  // show the question instead.
  return (at_ == SenderAt::Start || (at_ == SenderAt::Pause && !passFailed_)) &&
         interface_.has_value();
}

// ---- Reading the records

template <typename Due>
const fakes::DriverCall& Judge::TakeCall(Strand& strand, const char* rule, const Due& due) {
  // Calls leave a strand only through here, which keeps held_ and refused_ in step with the
  // driver. It asks only that some call comes next; whether it is the right one is for the caller
  // to check. The text of what was due comes as a callable, used just for the message.
  const fakes::DriverCall* call = strand.NextCall();
  Require(call != nullptr, rule,
          [&] { return std::string(due()) + " was due; next was:" + strand.Rest(); });
  strand.Skip();
  // Only an open that succeeded changes the held handle. A close that succeeded clears it, while a
  // refused one leaves it held and is remembered, so that End accepts it.
  if (call->status == d2xx::kOk && call->name == "FT_Open") {
    held_ = call->handle;
  }
  if (call->name == "FT_Close" && call->handle == held_) {
    if (call->status == d2xx::kOk) {
      held_ = nullptr;
    } else {
      refused_.insert(call->handle);
    }
  }
  return *call;
}

const fakes::ShownBox& Judge::TakeBox(Strand& strand, const std::string& text, const char* rule) {
  const fakes::ShownBox* box = strand.NextBox();
  Require(box != nullptr && BoxText(*box) == text, rule,
          [&] { return "the box \"" + text + "\" was due; next was:" + strand.Rest(); });
  // The question is the one box that may offer Yes and No; a notice with those buttons, or the
  // question without them, fails here.
  Require(box->yesNo == (text == expected::kQuestion), rule, [&] {
    return "\"" + text + "\"" + (box->yesNo ? " asks Yes or No" : " does not ask Yes or No");
  });
  strand.Skip();
  return *box;
}

void Judge::TakeWriteErrorBox(Strand& strand, bool startCode, d2xx::Handle handle) {
  const std::string& prefix = startCode ? kStartCodeWriteFailed : kSlotsWriteFailed;
  // TakeBox compares whole texts, but here the number at the end must be read back, so the box is
  // looked at and skipped by hand.
  const fakes::ShownBox* box = strand.NextBox();
  Require(box != nullptr && NamesHandle(BoxText(*box), prefix, handle) && !box->yesNo,
          rule::kWriteError, [&] {
            return "\"" + prefix + "<" + HandleText(handle) +
                   " in signed decimal>\" was due; next was:" + strand.Rest();
          });
  strand.Skip();
}

void Judge::TakePause() {
  // Pauses are on no strand. They are matched by count, and End finds any that no pass accounted
  // for.
  Require(pausesJudged_ < records_.pauses.size(), rule::kPauses,
          [&] { return "a pass ended without its pause"; });
  const std::uint32_t pause = records_.pauses[pausesJudged_++];
  // The rate is kept as it was set and cut to 0 only here: 30 asks for a pause of 30 ms, and -5
  // for one of 0, which must still be recorded.
  Require(pause == static_cast<std::uint32_t>(std::max(rate_, 0)), rule::kPauses, [&] {
    return "a pause of " + std::to_string(pause) + " ms at a rate of " + std::to_string(rate_);
  });
}

void Judge::TakeFrame(bool startCodeWritten) {
  Require(framesJudged_ < records_.frames.size(), rule::kFrames,
          [&] { return "a slot write put no frame on the line"; });
  const fakes::SentFrame& frame = records_.frames[framesJudged_++];
  Require(frame.slots == frame_, rule::kFrames, [&] {
    return "frame " + std::to_string(framesJudged_) + " of the step is not the last handed over";
  });
  // After a failed start code write, what precedes the slots is the driver's business.
  Require(!startCodeWritten || frame.startCode == startCode_, rule::kFrames, [&] {
    return "frame " + std::to_string(framesJudged_) + " of the step carries start code " +
           std::to_string(frame.startCode) + " where " + std::to_string(startCode_) +
           " is in force";
  });
}

// ---- The host's calls

// The sender the step found is stopped: it makes no call after the host's first, the box it
// waited in (when the step did not move it on) is taken away, and it has ended by the step's
// end (End looks).
void Judge::Stopped(bool turned) {
  stopped_ = true;
  // This must come before anything takes a call off the host's strand, for the number is that of
  // its next call. If the step began at call 40 and the host's first is 43, the sender may own 40
  // to 42 but not 44.
  const std::size_t firstHostCall = hostStrand_.NextCallNumber();
  for (std::size_t i = 0; i < records_.calls.size(); ++i) {
    const fakes::DriverCall& call = records_.calls[i];
    Require(call.thread != sender_ || records_.firstCall + i < firstHostCall, rule::kStop, [&] {
      return "the stopped sender called " + CallText(call) + " after the host's first call";
    });
  }
  if (!turned && senderBox_) {
    // This box was shown before the step, so records_ does not hold it. It is fetched anew,
    // because whether it was taken away was settled during the step.
    const fakes::ShownBox box = rig_.platform.Boxes(*senderBox_).front();
    Require(box.takenAway, rule::kStop, [&] {
      return "the box the sender waited in (" + BoxText(box) + ") was not taken away";
    });
  }
  at_ = SenderAt::None;
  passFailed_ = false;
}

void Judge::HostClose(const Outcome& outcome) {
  // Close works out the result from the records. An outcome without a result equals no number, so
  // it fails too, and the message shows it as -1.
  const std::int32_t due = Close(hostStrand_, true);
  Require(outcome.result == due, rule::kClose, [&] {
    return "CloseDmx gave " + std::to_string(outcome.result.value_or(-1)) +
           " where the records show " + std::to_string(due);
  });
}

void Judge::HostLumivar(const Outcome& outcome) {
  // What this close gives is dropped: Lumivar goes on to the open whether the driver took the
  // close, refused it or had nothing to close.
  Close(hostStrand_, true);
  const std::int32_t due = OpenAndStart(hostStrand_);
  Require(outcome.result == due, rule::kLumivar, [&] {
    return "Lumivar gave " + std::to_string(outcome.result.value_or(-1)) +
           " where the records show " + std::to_string(due);
  });
  // due serves as both the result and the number of new threads: a Lumivar that gives 1 starts one
  // sender, and one that gives 0 starts none.
  const int started = rig_.platform.ThreadsStarted() - threadsStartedBefore_;
  Require(started == due, rule::kLumivar, [&] {
    return std::to_string(started) + " senders started by a Lumivar that gave " +
           std::to_string(due);
  });
}

void Judge::HostUnload(const Outcome& outcome) {
  Close(hostStrand_, true);
  Require(rig_.platform.ThreadsRunning() == 0, rule::kStop,
          [&] { return "a sender runs after the unload"; });
  // A load kept from before a failed one is the end's to give back.
  Require(lastLoadFailed_ || outcome.modulesAfterDetach == 0, rule::kDriverLoad, [&] {
    return "OnProcessDetach left " + std::to_string(outcome.modulesAfterDetach) +
           " driver loads held, though the last load succeeded";
  });
  lastLoadFailed_ = false;
  // In a reload the new library is already attached when this is read, so the rule also says that
  // attaching loads no driver.
  Require(rig_.platform.ModulesHeld() == 0, rule::kDriverLoad, [&] {
    return "the library ended holding " + std::to_string(rig_.platform.ModulesHeld()) +
           " driver loads";
  });
  // An interface whose close was refused stays with the driver; the new record knows nothing.
  if (interface_) {
    givenUp_.insert(*interface_);
  }
  interface_.reset();
  // From here on the model is that of a new record: start code 0, a rate of 30 and a frame of
  // zeros, whatever the old one had been told.
  startCode_ = 0;
  rate_ = 30;
  frame_ = Frame{};
  at_ = SenderAt::None;
  passFailed_ = false;
}

// The close of whatever the library holds, by the host or by the sender after the user gave
// up; what it gives back.
std::int32_t Judge::Close(Strand& strand, bool onHost) {
  if (interface_) {
    // Copied out, because interface_ is reset below while the messages still name the handle.
    const d2xx::Handle handle = *interface_;
    const fakes::DriverCall& close =
        TakeCall(strand, rule::kClose, [&] { return "FT_Close(" + HandleText(handle) + ")"; });
    Require(close.name == "FT_Close" && close.handle == handle, rule::kClose, [&] {
      return "the close called " + CallText(close) + " where FT_Close(" + HandleText(handle) +
             ") was due";
    });
    // Returning before the reset keeps the interface in the model, so a later step may still send
    // on it or close it.
    if (close.status != d2xx::kOk) {
      TakeBox(strand, expected::kCloseFailed, rule::kClose);
      return 0; // the interface stays open, and the next close tries the same handle
    }
    TakeBox(strand, expected::kClosed, rule::kClose);
    interface_.reset();
    return 1;
  }
  // Only the host clears up such a handle. One in givenUp_ is left alone: its close was already
  // tried and refused, or it belonged to a record that has ended. The result stays 0 even when
  // this close succeeds, as no interface was closed.
  if (onHost && held_ != nullptr && givenUp_.count(held_) == 0) {
    // What a set-up that a stop cut short left open.
    const d2xx::Handle handle = held_;
    const fakes::DriverCall& close =
        TakeCall(strand, rule::kClose, [&] { return "FT_Close(" + HandleText(handle) + ")"; });
    Require(close.name == "FT_Close" && close.handle == handle, rule::kClose, [&] {
      return "the close called " + CallText(close) + " where FT_Close(" + HandleText(handle) +
             ") was due";
    });
    if (close.status != d2xx::kOk) {
      givenUp_.insert(handle);
    }
    // The box is looked at but not taken, since it may belong to what follows, such as the boxes
    // of a failed load within the same Lumivar.
    const fakes::ShownBox* box = strand.NextBox();
    Require(box == nullptr ||
                (BoxText(*box) != expected::kClosed && BoxText(*box) != expected::kCloseFailed),
            rule::kClose, [&] { return "the close of a handle without an interface said so"; });
  }
  return 0;
}

// After the close: the driver's load, the set-up and the sender's start; what Lumivar must
// give back.
std::int32_t Judge::OpenAndStart(Strand& host) {
  // Remembered past this step: the next unload may then leave a load held after OnProcessDetach,
  // which it may not do after a load that succeeded.
  lastLoadFailed_ = !driverUsable_;
  if (lastLoadFailed_) {
    TakeBox(host, expected::kDriverLoadFailed, rule::kLoad);
    TakeBox(host, expected::kCopyDriver, rule::kLoad);
    return 0;
  }
  // Asked before SetUp, so that a Lumivar which stops short with a usable driver is reported under
  // the load rule and not as a broken set-up.
  Require(host.NextCall() != nullptr, rule::kLoad,
          [&] { return "the driver is there, and Lumivar did not open; next was:" + host.Rest(); });
  if (!SetUp(host, false)) {
    return 0;
  }
  const fakes::ShownBox& ready = TakeBox(host, expected::kReady, rule::kLumivar);
  // The count recorded with the box must still be the one Begin noted; a higher one means that the
  // thread was already started.
  Require(ready.threadsStartedBefore == threadsStartedBefore_, rule::kLumivar,
          [&] { return "the sender started before the Ready box was dismissed"; });
  // Whether the thread started is taken from the platform, for both endings are allowed. With a
  // new thread the sender waits at its start, and without one the handle must be closed before the
  // box that tells of it.
  if (rig_.platform.ThreadsStarted() > threadsStartedBefore_) {
    at_ = SenderAt::Start;
    passFailed_ = false;
    return 1;
  }
  // No sender: the interface is given back, for nothing would ever go out on it.
  const d2xx::Handle handle = *interface_;
  const fakes::DriverCall& close = TakeCall(
      host, rule::kLumivar, [&] { return "FT_Close(" + HandleText(handle) + ") with no sender"; });
  Require(close.name == "FT_Close" && close.handle == handle, rule::kLumivar,
          [&] { return "with no sender, Lumivar called " + CallText(close); });
  if (close.status != d2xx::kOk) {
    givenUp_.insert(handle);
  }
  interface_.reset();
  TakeBox(host, expected::kThreadStartFailed, rule::kLumivar);
  return 0;
}

// An open and the calls on its handle, on one thread, up to its box. `cut`: a stop may have
// ended it anywhere; the host gives back what it left open.
bool Judge::SetUp(Strand& strand, bool cut) {
  interface_.reset(); // whatever was set up before is not the interface any more
  const fakes::DriverCall& open = TakeCall(strand, rule::kSetUp, [&] { return "FT_Open"; });
  Require(open.name == "FT_Open", rule::kSetUp,
          [&] { return "the set-up began with " + CallText(open); });
  std::vector<const fakes::DriverCall*> steps;
  // The open counts as step 0, so its arguments too are compared with those of the first whole
  // set-up.
  SetUpStep(steps, open);
  if (open.status != d2xx::kOk) {
    // A stop that met the sender inside FT_Open may end the set-up without its box. If anything is
    // left on the strand, the box is still due.
    if (!(cut && strand.Done())) {
      TakeBox(strand, FailureBoxOf(open), rule::kSetUp);
    }
    return false;
  }
  const d2xx::Handle handle = open.handle;
  const fakes::DriverCall* failed = nullptr;
  bool givenBack = false;
  // Runs until the next event is a box or the strand ends. Up to the first failure each call must
  // be on the new handle; after it, one FT_Close is allowed. When FT_SetBaudRate fails, that close
  // comes next, and then the box naming the baud rate.
  while (strand.NextCall() != nullptr) {
    const fakes::DriverCall& call = TakeCall(strand, rule::kSetUp, [&] { return "a set-up call"; });
    if (failed == nullptr) {
      Require(call.handle == handle && call.name != "FT_Open" && call.name != "FT_Close",
              rule::kSetUp,
              [&] { return "the set-up of " + HandleText(handle) + " called " + CallText(call); });
      SetUpStep(steps, call);
      failed = call.status != d2xx::kOk ? &call : nullptr;
      continue;
    }
    Require(!givenBack && call.name == "FT_Close" && call.handle == handle, rule::kSetUp, [&] {
      return "after its failed call " + CallText(*failed) + " the set-up called " + CallText(call);
    });
    givenBack = true;
    // The refusal brings no box of its own, but the handle is marked so that no later close by the
    // host is expected for it.
    if (call.status != d2xx::kOk) {
      givenUp_.insert(handle);
    }
  }
  // Nothing more can be asked of a set-up that was cut short. If its handle is still open, held_
  // keeps it, and the host's Close then expects it to be given back.
  if (cut && strand.Done()) {
    return false;
  }
  if (failed != nullptr) {
    Require(givenBack, rule::kSetUp, [&] {
      return "its handle " + HandleText(handle) + " is not given back after its failed call " +
             CallText(*failed);
    });
    TakeBox(strand, FailureBoxOf(*failed), rule::kSetUp);
    return false;
  }
  // Reached only when no call failed, so a set-up that left out its last calls is caught here by
  // their number.
  WholeSetUp(steps);
  TakeBox(strand, expected::kBanner, rule::kSetUp);
  // Only a whole set-up that showed its banner becomes the interface. It also puts the start code
  // back to 0, while the rate and the frame stay as they were.
  interface_ = handle;
  startCode_ = 0;
  return true;
}

// Takes `call` as the next step of a set-up: the call the first whole set-up made there.
void Judge::SetUpStep(std::vector<const fakes::DriverCall*>& steps, const fakes::DriverCall& call) {
  const std::size_t step = steps.size();
  steps.push_back(&call);
  // With no pattern yet there is nothing to compare with. Later set-ups are compared call by call,
  // so one that fails halfway is still checked up to its failure.
  if (setUpCalls_.empty()) {
    return; // none was whole yet
  }
  Require(step < setUpCalls_.size() && call.name == setUpCalls_[step].first &&
              call.args == setUpCalls_[step].second,
          rule::kSameSetUp, [&] {
            return "call " + std::to_string(step) + " of the set-up is " + CallText(call) +
                   (step < setUpCalls_.size()
                        ? " where an open's made " + setUpCalls_[step].first + " there"
                        : " where an open's had ended");
          });
}

// A set-up made every call of its steps: as many as the first whole one, which it becomes if
// it is the first.
void Judge::WholeSetUp(const std::vector<const fakes::DriverCall*>& steps) {
  if (setUpCalls_.empty()) {
    // Names and arguments are copied, because the steps point into records_, which the next
    // Collect replaces.
    for (const fakes::DriverCall* call : steps) {
      setUpCalls_.emplace_back(call->name, call->args);
    }
    return;
  }
  // SetUpStep has already compared the calls one by one, so only a set-up that ended too early is
  // left to find.
  Require(steps.size() == setUpCalls_.size(), rule::kSameSetUp, [&] {
    return "a whole set-up made " + std::to_string(steps.size()) + " calls where an open's made " +
           std::to_string(setUpCalls_.size()) + ", up to " + setUpCalls_.back().first;
  });
}

// ---- The sender

void Judge::SenderTurn(int answer) {
  // Nothing stops the sender in this step, so the turn is read whole, up to the place where the
  // sender waits next.
  Turn(senderStrand_, answer, false);
  for (const fakes::ShownBox& box : records_.boxes) {
    Require(!box.takenAway, rule::kStop,
            [&] { return "with no stop, the box " + BoxText(box) + " was taken away"; });
  }
}

// The sender's turn from where it waits. `cut`: a stop met it inside its last call.
void Judge::Turn(Strand& strand, int answer, bool cut) {
  // Each case reads the records from one wait to the next and moves at_ there. After a failed slot
  // write with Yes given, the turns go SlotsError, Pause, Question, ReconnectNotice, SetUpBox, and
  // then a new pass.
  switch (at_) {
  case SenderAt::None:
    return;
  case SenderAt::Start:
  case SenderAt::SetUpBox: // whatever the set-up's outcome, sending starts anew
    Pass(strand, 0, cut);
    return;
  case SenderAt::Pause:
    if (!passFailed_) {
      Pass(strand, 0, cut);
      return;
    }
    TakeBox(strand, expected::kQuestion, rule::kSenderStates);
    at_ = SenderAt::Question;
    return;
  case SenderAt::StartCodeError:
    // The slots are still written after a failed start code write, so the pass goes on at its call
    // 3 once the box is answered.
    Pass(strand, 3, cut);
    return;
  case SenderAt::SlotsError:
    // passFailed_ stays set through this pause, which is what makes the turn after it show the
    // question instead of a new pass.
    TakePause();
    at_ = SenderAt::Pause;
    return;
  case SenderAt::Question: {
    const bool yes = answer == lumivar::kAnswerYes;
    TakeBox(strand, yes ? expected::kReconnect : expected::kDisabled, rule::kSenderStates);
    at_ = yes ? SenderAt::ReconnectNotice : SenderAt::Disabled;
    return;
  }
  case SenderAt::ReconnectNotice:
    Reconnect(strand, cut);
    return;
  case SenderAt::Disabled: {
    // Noted first, because Close may reset interface_. With an interface the sender waits in the
    // box about its close, whether that worked or not; without one there is no box, and the sender
    // ends at once.
    const bool closes = interface_.has_value();
    Close(strand, false);
    at_ = closes ? SenderAt::ClosingBox : SenderAt::None;
    return;
  }
  case SenderAt::ClosingBox:
    at_ = SenderAt::None;
    return;
  }
}

// A pass from its call number `from` on: 0 from the break, 3 from the slot write after a failed
// start code write.
void Judge::Pass(Strand& strand, std::size_t from, bool cut) {
  if (!interface_) {
    // Nothing to send on: the pass fails at once and waits out its pause.
    if (!cut) {
      TakePause();
    }
    at_ = SenderAt::Pause;
    passFailed_ = true;
    return;
  }
  const d2xx::Handle handle = *interface_;
  // A pass taken up again at call 3 has already failed at its start code. It stays failed even if
  // the slots go out, so the question follows its pause.
  passFailed_ = from != 0;
  bool startCodeWritten = false;
  for (std::size_t k = from; k < 4; ++k) {
    // The stop may have come after any call, so running out of records is no fault here. at_ can
    // stay as it is, since Stopped sets it afterwards.
    if (cut && strand.Done()) {
      return;
    }
    const auto due = [&] { return std::string(kPassCalls[k]) + "(" + HandleText(handle) + ")"; };
    const fakes::DriverCall& call = TakeCall(strand, rule::kPass, due);
    Require(call.name == kPassCalls[k] && call.handle == handle && call.args == kPassArgs[k],
            rule::kPass, [&] {
              return "call " + std::to_string(k) + " of the pass is " + CallText(call) + " where " +
                     due() + " was due";
            });
    // Only the two writes, calls 2 and 3, can fail a pass; whatever a break call gives back, the
    // pass goes on.
    if (k >= 2 && call.status != d2xx::kOk) {
      passFailed_ = true;
      // The box may be lacking only when the stop met the sender inside the failed write itself.
      if (!(cut && strand.Done())) {
        TakeWriteErrorBox(strand, k == 2, handle);
      }
      at_ = k == 2 ? SenderAt::StartCodeError : SenderAt::SlotsError;
      return;
    }
    startCodeWritten = startCodeWritten || k == 2;
    if (k == 3) {
      // Reached only when the slot write succeeded. For a pass taken up at call 3,
      // startCodeWritten is still false, so the frame's start code is not compared.
      TakeFrame(startCodeWritten);
    }
  }
  if (!cut) {
    TakePause();
  }
  at_ = SenderAt::Pause;
}

// After Yes: the stale handle is given back, silently, then the set-up runs on the sender.
void Judge::Reconnect(Strand& strand, bool cut) {
  // After a reconnect whose set-up failed there is no interface, so the next one has nothing to
  // give back and begins with its open.
  if (interface_) {
    if (cut && strand.Done()) {
      return;
    }
    const d2xx::Handle stale = *interface_;
    const fakes::DriverCall& close = TakeCall(
        strand, rule::kSenderStates, [&] { return "FT_Close(" + HandleText(stale) + ")"; });
    Require(close.name == "FT_Close" && close.handle == stale, rule::kSenderStates, [&] {
      return "the reconnect began with " + CallText(close) + " where FT_Close(" +
             HandleText(stale) + ") of the stale handle was due";
    });
    // A refused close does not end the reconnect: it shows no box, and the open follows all the
    // same.
    if (close.status != d2xx::kOk) {
      givenUp_.insert(stale);
    }
    interface_.reset();
  }
  if (cut && strand.Done()) {
    return;
  }
  SetUp(strand, cut);
  // The outcome is not needed here, as the sender waits in a box either way: the banner or the one
  // naming the failed call. interface_ tells the next pass which it was.
  at_ = SenderAt::SetUpBox;
}

void Judge::StopInCall(int call, Stopper stopper, const Outcome& outcome) {
  // The sender's part is read first, because it changes what the host then has to close: a
  // reconnect cut off in its set-up leaves held_ without an interface. The answer is the one
  // Rig::StopInCall gives.
  Turn(senderStrand_, fakes::kOk, outcome.heldInCall);
  std::optional<std::size_t> heldCall; // its number in the run
  if (outcome.heldInCall) {
    // A sender held in call 2 has made calls 0, 1 and 2, so 3 in all; a fourth would have come
    // after the stop.
    Require(senderStrand_.Calls() == static_cast<std::size_t>(call) + 1, rule::kStop, [&] {
      return "held in its call " + std::to_string(call) + ", the sender made " +
             std::to_string(senderStrand_.Calls()) + " calls in the step";
    });
    // The sender's last call is the one it was held in, so the search runs from the back and stops
    // at the first match.
    for (std::size_t i = records_.calls.size(); i-- > 0 && !heldCall;) {
      if (records_.calls[i].thread == sender_) {
        heldCall = records_.firstCall + i;
      }
    }
  }
  // The sender's boxes: those after the stop are taken away, the others were answered. A turn
  // that ended before the call leaves the sender in its last box, if any, for the stop to find.
  std::vector<const fakes::ShownBox*> boxes;
  for (const fakes::ShownBox& box : records_.boxes) {
    if (box.thread == sender_) {
      boxes.push_back(&box);
    }
  }
  const bool waitsInBox = !heldCall && outcome.placeAtStop == Place::Box;
  Require(!waitsInBox || !boxes.empty() || senderBox_, rule::kSenderStates,
          [&] { return "the sender waits in a box it did not show"; });
  for (const fakes::ShownBox* box : boxes) {
    // driverCallsBefore counts calls, and heldCall numbers them from 0. If the held call is number
    // 57, a box with 57 calls before it came earlier and was answered, while one with 58 came
    // after the stop. With no held call, only the last box can still be waiting.
    const bool afterStop =
        heldCall ? box->driverCallsBefore > *heldCall : waitsInBox && box == boxes.back();
    Require(box->takenAway == afterStop, rule::kStop, [&] {
      return "the sender's box " + BoxText(*box) + " was " + (box->takenAway ? "" : "not ") +
             "taken away";
    });
  }
  // The step moved the sender on, so the box it waited in beforehand was answered and must not be
  // expected to be taken away.
  Stopped(true);
  switch (stopper) {
  case Stopper::CloseDmx:
    HostClose(outcome);
    break;
  case Stopper::Lumivar:
    HostLumivar(outcome);
    break;
  case Stopper::Reload:
    HostUnload(outcome);
    break;
  }
}

// ---- Bursts

void Judge::Burst(const fuzz::Burst& burst, const Outcome& outcome) {
  // Each list begins with the value in force before the burst and goes on with the setters' values
  // in the order they were called. A sender on its own may meet any of them, but only in that
  // order.
  std::vector<std::uint8_t> startCodes{startCode_};
  std::vector<std::int32_t> rates{rate_};
  for (const Setter& setter : burst.setters) {
    if (setter.startCode) {
      startCodes.push_back(static_cast<std::uint8_t>(setter.value & 0xFF));
    } else {
      rates.push_back(setter.value);
    }
  }
  // Read while rate_, startCode_ and frame_ still hold what was in force before the burst; FreeRun
  // takes the old frame from there.
  if (outcome.senderRanFree) {
    FreeRun(burst, startCodes, rates);
  }
  for (const Setter& setter : burst.setters) {
    TakeBox(hostStrand_,
            setter.startCode ? expected::StartCodeChanged(static_cast<std::uint8_t>(setter.value))
                             : expected::RateChanged(setter.value),
            rule::kSetter);
  }
  // With no setter of a kind, the last entry is the old value, so nothing changes. Both are set
  // before the burst's end is judged, since a Lumivar there puts the start code back to 0.
  startCode_ = startCodes.back();
  rate_ = rates.back();
  using End = fuzz::Burst::End;
  // After a reload the library is a new one that was handed none of these frames, so there is
  // nothing to read back.
  if (burst.writers > 0 && burst.end != End::Reload) {
    Frame kept{};
    rig_.library->CopyFrame(kept.data());
    BurstFrameId id;
    // Any writer may have come last, but each hands over its frames in order, so the one kept must
    // be that writer's final frame: with 3 updates, sequence 2. Which writer it was cannot be
    // foretold, so the model takes the frame from the library.
    Require(ReadBurstFrame(kept, id) && id.burst == rig_.Bursts() && id.writer < burst.writers &&
                id.sequence == burst.updates - 1,
            rule::kFrames,
            [&] { return "after the burst the library keeps a frame that is no writer's last"; });
    frame_ = kept;
  }
  switch (burst.end) {
  case End::WaitForPasses:
    break;
  case End::CloseDmx:
    // A sender that did not run free is still where Begin found it, so a box it waited in must
    // have been taken away by the stop.
    Stopped(outcome.senderRanFree);
    HostClose(outcome);
    break;
  case End::Lumivar:
    Stopped(outcome.senderRanFree);
    HostLumivar(outcome);
    break;
  case End::Reload:
    Stopped(outcome.senderRanFree);
    HostUnload(outcome);
    break;
  }
}

// The sender on its own: passes on the interface's handle until the burst's passes are done, a
// write fails (it then waits in that write's box) or the burst's end stops it.
void Judge::FreeRun(const fuzz::Burst& burst, const std::vector<std::uint8_t>& startCodes,
                    const std::vector<std::int32_t>& rates) {
  Strand& strand = senderStrand_;
  // There is an interface here only because SenderMayRunFree asks for one; a burst that lets the
  // sender go must keep to that.
  const d2xx::Handle handle = *interface_;
  const Frame before = frame_;
  std::size_t k = 0;
  std::size_t slotWrites = 0;
  bool failed = false;
  while (!failed && strand.NextCall() != nullptr) {
    // Calls are counted across passes, so the remainder gives the place in the pass: call 6 is the
    // start code write of the second.
    const std::size_t inPass = k % 4;
    const fakes::DriverCall& call =
        TakeCall(strand, rule::kPass, [&] { return kPassCalls[inPass]; });
    Require(
        call.name == kPassCalls[inPass] && call.handle == handle && call.args == kPassArgs[inPass],
        rule::kPass, [&] {
          return "call " + std::to_string(k) + " of the sender on its own is " + CallText(call) +
                 " where " + kPassCalls[inPass] + "(" + HandleText(handle) + ") was due";
        });
    failed = inPass >= 2 && call.status != d2xx::kOk;
    if (failed) {
      TakeWriteErrorBox(strand, inPass == 2, handle);
      at_ = inPass == 2 ? SenderAt::StartCodeError : SenderAt::SlotsError;
    }
    slotWrites += inPass == 3 && !failed ? 1 : 0;
    ++k;
  }
  // A failed slot write completes a group of four that is no whole pass. Failing in the third pass
  // gives k = 12, and 3 - 1 = 2 passes; a failed start code write there gives k = 11, and 11 / 4
  // is already 2.
  const std::size_t passes = k / 4 - (failed && k % 4 == 0 ? 1 : 0); // whole and without failure
  const std::size_t pauses = records_.pauses.size();
  const bool waited = burst.end == fuzz::Burst::End::WaitForPasses;
  if (waited && !failed) {
    Require(passes == static_cast<std::size_t>(burst.passes) && k % 4 == 0, rule::kPass, [&] {
      return "the sender on its own made " + std::to_string(k) + " calls where " +
             std::to_string(burst.passes) + " passes of four were due";
    });
    at_ = SenderAt::Pause;
    passFailed_ = false;
  }
  if (failed) {
    passFailed_ = true;
  }
  // Each pass ends in its pause, but for a stop that comes just before it.
  const bool fits = pauses == passes || (!waited && !failed && k % 4 == 0 && pauses + 1 == passes);
  Require(fits, rule::kPauses, [&] {
    return "the sender on its own made " + std::to_string(pauses) + " pauses in " +
           std::to_string(k) + " calls";
  });
  FreePauses(pauses, rates);
  FreeFrames(slotWrites, startCodes, before, burst);
}

void Judge::FreePauses(std::size_t count, const std::vector<std::int32_t>& rates) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t pause = records_.pauses[pausesJudged_++];
    // The place in the list moves only forward, because a rate once replaced is not in force again
    // unless it was set again. Rates of 30, 0 and 45 allow pauses of 30, 45, 45, but not 30, 45,
    // 30.
    while (at < rates.size() && static_cast<std::uint32_t>(std::max(rates[at], 0)) != pause) {
      ++at;
    }
    Require(at < rates.size(), rule::kPauses, [&] {
      return "pause " + std::to_string(k + 1) + " of the burst lasts " + std::to_string(pause) +
             " ms, which no rate in force then asks for";
    });
  }
}

// Every frame of the burst is the one from before it, until some writer's replaces it, or one
// whole frame of a writer of this burst, each writer's in their order; the start codes follow
// theirs. The frame from before may itself be an earlier burst's: that burst's number tells it
// from this one's, so that once replaced it may not come back.
void Judge::FreeFrames(std::size_t count, const std::vector<std::uint8_t>& startCodes,
                       const Frame& before, const fuzz::Burst& burst) {
  Require(records_.frames.size() >= count, rule::kFrames,
          [&] { return "fewer frames on the line than slot writes"; });
  // Starting at -1 lets any first frame of a writer pass. The order is kept for each writer apart,
  // since the writers run at the same time and their frames may mix in any way.
  std::vector<int> lastSequence(static_cast<std::size_t>(burst.writers), -1);
  bool beforeStillInForce = true;
  std::size_t codeAt = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const fakes::SentFrame& frame = records_.frames[framesJudged_++];
    const std::string where = "frame " + std::to_string(k + 1) + " of the burst";
    BurstFrameId id;
    // The frame must name this burst, one of its writers and a sequence that writer reached. An
    // older burst's frame fails the first of these and can then pass only as the frame from
    // before.
    const bool isBurstFrame = ReadBurstFrame(frame.slots, id) && id.burst == rig_.Bursts() &&
                              id.writer < burst.writers && id.sequence < burst.updates;
    if (frame.slots == before) {
      Require(beforeStillInForce, rule::kFrames,
              [&] { return where + " is the frame from before the burst, after a newer one"; });
    } else if (isBurstFrame) {
      int& last = lastSequence[static_cast<std::size_t>(id.writer)];
      // Equal numbers are allowed, because the sender repeats the latest frame until a newer one
      // comes, and gaps too, because frames may be replaced before they are sent: 0, 2, 2 passes,
      // and 1 after 2 fails.
      Require(id.sequence >= last, rule::kFrames, [&] {
        return where + " carries writer " + std::to_string(id.writer) + "'s frame " +
               std::to_string(id.sequence) + " after its frame " + std::to_string(last);
      });
      last = id.sequence;
      beforeStillInForce = false;
    } else {
      Fail(rule::kFrames,
           where + " is not one whole frame handed over: it begins " +
               std::to_string(frame.slots[0]) + ", " + std::to_string(frame.slots[1]) + ", " +
               std::to_string(frame.slots[2]) + ", " + std::to_string(frame.slots[3]));
    }
    // Like the rates, the start codes are walked forward only. With 0, 7, 0 in force one after the
    // other, frames may carry 0, 7 and 0 again, but not a second 7 after that.
    while (codeAt < startCodes.size() && startCodes[codeAt] != frame.startCode) {
      ++codeAt;
    }
    Require(codeAt < startCodes.size(), rule::kFrames, [&] {
      return where + " carries start code " + std::to_string(frame.startCode) +
             ", which was not in force then";
    });
  }
}

// ---- The other exports

void Judge::UpdateDmx(const std::optional<Frame>& frame, const Outcome& outcome) {
  // A null frame must give 0, and it leaves frame_ alone, so the passes that follow are still held
  // to the frame handed over before it.
  Require(outcome.result == (frame ? 1 : 0), rule::kUpdate,
          [&] { return "UpdateDmx gave " + std::to_string(outcome.result.value_or(-1)); });
  if (frame) {
    frame_ = *frame;
  }
}

void Judge::SetDmxRate(std::int32_t value, const Outcome& outcome) {
  Require(outcome.result == value, rule::kSetter, [&] {
    return "SetDmxRate(" + std::to_string(value) + ") gave " +
           std::to_string(outcome.result.value_or(-1));
  });
  TakeBox(hostStrand_, expected::RateChanged(value), rule::kSetter);
  // Stored without cutting a negative value to 0, because the messages give the rate as it was
  // set; TakePause and FreePauses do the cutting.
  rate_ = value;
}

void Judge::SetStartCode(std::int32_t value, const Outcome& outcome) {
  Require(outcome.result == value, rule::kSetter, [&] {
    return "SetStartCode(" + std::to_string(value) + ") gave " +
           std::to_string(outcome.result.value_or(-1));
  });
  // The result is the whole argument, but the box and later frames carry the stored byte: 511
  // gives back 511 and stores 255, and -1 stores 255 as well.
  const auto stored = static_cast<std::uint8_t>(value & 0xFF); // the start code is one byte
  TakeBox(hostStrand_, expected::StartCodeChanged(stored), rule::kSetter);
  startCode_ = stored;
}

} // namespace fuzz
