// The core fuzzer's judge: after every step it reads what the fakes recorded (the driver
// calls with their statuses, the boxes, the frames on the line, the pauses, the threads and
// driver loads) and holds it to rules that must hold whatever path the library takes. It
// knows the library only from outside: its exports' results and what the fakes saw. What it
// keeps between steps comes from those records and its own steps: the handle of the interface
// that the last successful set-up opened, the handles whose close the driver refused, the start
// code and rate the setters confirmed, the frame last handed over, and where the sender waits.
//
// The exact order and arguments of the line's set-up are pinned by the open and close tests
// (tests/driver-core); here a set-up is an open and calls on the handle it gave out, and every
// set-up makes the calls of the first whole one of the run (an open's, since a reconnect needs
// a sender), in their order and with their arguments, up to where it fails or is stopped.
#ifndef LUMIVAR_FUZZ_CORE_RULES_H
#define LUMIVAR_FUZZ_CORE_RULES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core_records.h"
#include "core_rig.h"
#include "core_steps.h"

namespace fuzz {

// Where the sender waits for its next turn.
enum class SenderAt {
  None,           // no sender was started, or it has ended
  Start,          // started, no pass made yet
  Pause,          // in the pause after a pass
  StartCodeError, // in the box of a failed start code write, the slot write still to come
  SlotsError,     // in the box of a failed slot write, the pause still to come
  Question,       // asking whether to reconnect
  ReconnectNotice,
  SetUpBox,   // in the last box of a set-up made on its own thread
  Disabled,   // in the box that says it gives up, the close still to come
  ClosingBox, // in the box of its own close, its end still to come
};

class Judge {
public:
  Judge(Rig& rig, const std::vector<std::string>& log);

  // Around each step: Begin before it is applied, Collect after, then the step's own rule
  // (one of the calls below), then End.
  void Begin();
  void Collect();
  void End();

  // Whether a burst may let the sender run passes on its own: it waits to make one, on an
  // interface that is set up.
  bool SenderMayRunFree() const;

  void Lumivar(const Outcome& outcome) {
    Stopped(false);
    HostLumivar(outcome);
  }
  void CloseDmx(const Outcome& outcome) {
    Stopped(false);
    HostClose(outcome);
  }
  void UpdateDmx(const std::optional<Frame>& frame, const Outcome& outcome);
  void SetDmxRate(std::int32_t value, const Outcome& outcome);
  void SetStartCode(std::int32_t value, const Outcome& outcome);
  void Reload(const Outcome& outcome) { Unload(outcome); } // the load itself shows nothing
  void Unload(const Outcome& outcome) {
    Stopped(false);
    HostUnload(outcome);
  }
  void FakesChanged() {} // the fakes' set-up: nothing happens at once
  void DriverModuleChanged(bool usable) { driverUsable_ = usable; }
  void SenderTurn(int answer);
  void StopInCall(int call, Stopper stopper, const Outcome& outcome);
  void Burst(const fuzz::Burst& burst, const Outcome& outcome);

private:
  [[noreturn]] void Fail(const char* rule, const std::string& what) const;
  // `what` makes the message, only when the rule is broken: most checks pass, and a message
  // takes allocations.
  template <typename Message>
  void Require(bool holds, const char* rule, const Message& what) const {
    if (!holds) {
      Fail(rule, what());
    }
  }

  // Takes the next event of `strand`, which must be a call (a box with `text`).
  template <typename Due>
  const fakes::DriverCall& TakeCall(Strand& strand, const char* rule, const Due& due);
  const fakes::ShownBox& TakeBox(Strand& strand, const std::string& text, const char* rule);
  void TakeWriteErrorBox(Strand& strand, bool startCode, d2xx::Handle handle);
  void TakePause();
  void TakeFrame(bool startCodeWritten);

  // The parts that several steps share. `turned`: the sender was moved on in the step.
  void Stopped(bool turned);
  void HostLumivar(const Outcome& outcome);
  void HostClose(const Outcome& outcome);
  void HostUnload(const Outcome& outcome);
  std::int32_t Close(Strand& strand, bool onHost);
  bool SetUp(Strand& strand, bool cut);
  void SetUpStep(std::vector<const fakes::DriverCall*>& steps, const fakes::DriverCall& call);
  void WholeSetUp(const std::vector<const fakes::DriverCall*>& steps);
  std::int32_t OpenAndStart(Strand& host);
  void Turn(Strand& strand, int answer, bool cut);
  void Pass(Strand& strand, std::size_t from, bool cut);
  void Reconnect(Strand& strand, bool cut);
  void Ended();
  void FreeRun(const fuzz::Burst& burst, const std::vector<std::uint8_t>& startCodes,
               const std::vector<std::int32_t>& rates);
  void FreeFrames(std::size_t count, const std::vector<std::uint8_t>& startCodes,
                  const Frame& before, const fuzz::Burst& burst);
  void FreePauses(std::size_t count, const std::vector<std::int32_t>& rates);
  void SenderPlace() const;

  Rig& rig_;
  const std::vector<std::string>& log_;
  std::thread::id host_ = std::this_thread::get_id();

  // The step's records, and where they begin in the run.
  Records records_;
  std::size_t calls_ = 0;
  std::size_t boxes_ = 0;
  std::size_t pauses_ = 0;
  std::size_t frames_ = 0;
  Strand hostStrand_;
  Strand senderStrand_;
  std::size_t framesJudged_ = 0;
  std::size_t pausesJudged_ = 0;
  int threadsStartedBefore_ = 0;
  std::thread::id sender_;               // the sender's thread as the step begins
  std::optional<std::size_t> senderBox_; // the box it waits in then, counted in the run
  bool stopped_ = false;                 // the step stopped the sender

  // What the records have shown so far.
  std::optional<d2xx::Handle> interface_; // the handle of the interface set up, until given up
  d2xx::Handle held_ = nullptr;           // the handle the driver holds open, by the calls
  std::set<d2xx::Handle> refused_;        // handles whose close the driver refused
  std::set<d2xx::Handle> givenUp_;        // of those, the ones the library gave up
  std::uint8_t startCode_ = 0;
  std::int32_t rate_ = 30;
  Frame frame_{};
  // The first whole set-up's calls, as names and arguments: every set-up after it makes them.
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> setUpCalls_;
  SenderAt at_ = SenderAt::None;
  bool passFailed_ = false; // the pass before the sender's pause had a failed write, or none
  bool driverUsable_ = true;
  bool lastLoadFailed_ = false; // the last Lumivar of the record found no usable driver
};

} // namespace fuzz

#endif
