// The core fuzzer's model: a small, separate account of what the library's state must be
// after each step, and of what each step must do (its result, the driver calls, the boxes,
// the frames on the line, the pauses), worked out before the step runs. It is written from
// the library's documented behaviour, not from its code, and knows the fake driver only as
// the fuzzer scripts it.
//
// Handles are counted, not held: handle n is the n-th one the fake driver gives out in a run,
// 0 none; the checks learn which real handle each number stands for.
#ifndef LUMIVAR_FUZZ_CORE_MODEL_H
#define LUMIVAR_FUZZ_CORE_MODEL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core_steps.h"
#include "failure_script.h"

namespace fuzz {

using HandleId = int;

struct ExpectedCall {
  std::string name;
  HandleId handle; // 0 for FT_Open
  std::vector<std::uint32_t> args;
  bool onSender;
};

struct ExpectedBox {
  enum class Kind { Plain, StartCodeWriteFailed, SlotsWriteFailed };
  Kind kind = Kind::Plain;
  std::string text;    // "title / text" of a plain box
  HandleId handle = 0; // the handle a write-error text ends with
  bool onSender = false;
  bool takenAway = false; // shown by a sender that has been asked to stop: taken away at once
};

struct ExpectedFrame {
  std::optional<std::uint8_t> startCode; // none when it cannot be known (after a burst's stop)
  Frame slots{};
};

// What the sender may do in a burst, where it runs on its own: whole passes of break, start
// code, slots and pause on one handle, every frame one whole frame handed over.
struct FreeRun {
  bool runs = false;
  HandleId handle = 0;
  int passes = -1;                      // exactly this many; negative: until it is stopped
  std::vector<std::uint8_t> startCodes; // the start codes in force, in the order set
  std::vector<std::uint32_t> pauses;    // the pauses in force, in the order set
  Frame frameBefore{};                  // the frame in force when the burst began
  int writers = 0; // the burst's host threads, each handing over BurstFrame(writer, 0 to
  int updates = 0; // updates - 1) in turn, whether the sender runs or not
};

// What one step must do.
struct Expectation {
  std::optional<std::int32_t> result; // of an export
  FreeRun freeRun;                    // a burst's own passes, which come before all of the below
  std::vector<ExpectedCall> calls;
  std::vector<ExpectedBox> boxes;
  std::vector<std::size_t> takenAway; // boxes (counted from the first of the run) it takes away
  std::vector<ExpectedFrame> frames;
  std::vector<std::uint32_t> pauses;
  std::optional<int> modulesAfterUnload; // driver loads held once OnProcessDetach has returned
  bool frameFromBurst = false; // the frame kept is the last one of some writer of the burst
};

// Where the sender is, waiting for its next turn.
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

// The fake driver as the fuzzer scripts it: what it answers to each call.
class DriverScript {
public:
  void Fail(const std::string& name, int count, int succeedFirst) {
    failures_.Fail(name, count, succeedFirst);
  }
  void Unplug() { unplugged_ = true; }
  void PlugBack() { unplugged_ = false; }

  HandleId Open(); // the new handle, 0 when the open fails
  bool Call(const std::string& name, HandleId handle);
  HandleId OpenHandle() const { return open_; }
  bool Unplugged() const { return unplugged_; }
  // A failure of `name` is still to come.
  bool CanFail(const std::string& name) const { return failures_.CanFail(name); }

  // The start code byte of the last start code write that went out: the fake puts it in
  // front of the slots that the next slot write puts on the line.
  std::optional<std::uint8_t> lineStartCode = 0;

private:
  fakes::FailureScript failures_;
  bool unplugged_ = false;
  HandleId open_ = 0;
  HandleId last_ = 0;
};

class Model {
public:
  // Each step: what it must do; the model is left in the state that must follow it.
  Expectation Lumivar();
  Expectation CloseDmx();
  Expectation UpdateDmx(const std::optional<Frame>& handedOver);
  Expectation SetDmxRate(std::int32_t milliseconds);
  Expectation SetStartCode(std::int32_t value);
  Expectation Reload();
  Expectation Unload(); // OnProcessDetach and the end of the library, as at process end
  Expectation SenderTurn(int answer);
  Expectation StopInCall(int call, Stopper stopper);
  Expectation Burst(const fuzz::Burst& burst, bool senderRunsFree);
  // The fakes' set-up: nothing happens at once.
  void Fail(const std::string& name, int count, int succeedFirst) {
    driver_.Fail(name, count, succeedFirst);
  }
  void Unplug() { driver_.Unplug(); }
  void PlugBack() { driver_.PlugBack(); }
  void SetDriverModule(bool present, const std::string& lacking) {
    driverPresent_ = present;
    driverLacks_ = lacking;
  }
  void SetThreadsCanStart(bool can) { threadsCanStart_ = can; }

  // Whether the sender, let run on its own for a burst, can only make passes that succeed.
  bool SenderCanRunFree() const;
  // What a burst left that only the run can tell: the frame kept (when writers ended it) and
  // the start code of the last frame on the line (when the sender ran).
  void Learn(const Frame& frameKept, std::optional<std::uint8_t> lastLineStartCode);

  // The library's state as it must be now.
  Frame frame{};
  std::optional<std::uint32_t> bytesWritten = 0; // none when a burst's stop made it unknowable
  HandleId ftHandle = 0;
  std::int32_t dmxRate = 30;
  int modulesHeld = 0;
  SenderAt sender = SenderAt::None;
  std::uint8_t startCode = 0;
  bool interfaceOpen = false;
  bool handleHeld = false;
  bool driverLoaded = false;

  const DriverScript& Driver() const { return driver_; }
  // Handles whose close the driver refused where the library gives the handle up anyway, or
  // that it still held when it was unloaded.
  const std::set<HandleId>& Abandoned() const { return abandoned_; }
  bool SenderAlive() const { return sender != SenderAt::None; }
  bool SenderInBox() const;
  std::size_t SenderBox() const { return senderBox_; } // the box it waits in, counted from 0

private:
  Expectation End();
  bool Call(const std::string& name, HandleId handle, std::vector<std::uint32_t> args,
            bool onSender);
  HandleId OpenCall(bool onSender);
  void CountSenderCall(bool onSender);
  void Show(const std::string& text, bool onSender);
  void ShowWriteError(ExpectedBox::Kind kind, HandleId handle);

  std::int32_t LumivarOnHost();
  std::int32_t CloseOnHost();
  void StopSender();
  void CloseQuietly(bool onSender);
  bool LoadDriver();
  bool InitInterface(bool onSender);
  void UnloadHooks();
  void AtLoad();

  // The sender's own steps, from where it waits. Once it has been asked to stop (stopping_),
  // each returns at the next place where the sender looks for a stop.
  void Turn(int answer);
  void Pass();
  void SlotWrite();
  void EndPass();
  void CloseOnSender();

  DriverScript driver_;
  std::string driverLacks_;
  std::set<HandleId> abandoned_;
  Expectation e_; // of the step being worked out
  std::size_t boxesShown_ = 0;
  std::size_t senderBox_ = 0; // the box the sender waits in, when it does
  HandleId passHandle_ = 0;
  int callsUntilStop_ = 0; // a stop arrives during the sender's call that brings this to 0
  bool driverPresent_ = true;
  bool threadsCanStart_ = true;
  bool passFailed_ = false;
  bool stopping_ = false; // the sender has been asked to stop in the middle of its turn
  bool learnFrame_ = false;
  bool learnLineStartCode_ = false;
};

} // namespace fuzz

#endif
