// The core fuzzer's checks, after every step: what the library did (its result, the driver
// calls in order and on which thread, the boxes, the frames on the line, the pauses) against
// what the model says the step must do, then the library's state against the model's and
// against the rules that tie it to the fakes:
//  - the interface is open only with a handle that the fake driver holds open, and a handle
//    the library holds is the one the driver holds open;
//  - a handle the driver holds open is held by the library, unless the driver refused to
//    close it where the library had to give it up;
//  - no call on a handle that is not open (so none closed twice), no two driver calls at
//    once, no driver call of the sender once it was stopped or its interface closed;
//  - at most one sender thread;
//  - in a burst, every frame on the line is one whole frame handed over, and the start codes
//    and pauses follow the order in which they were set.
// A broken rule ends the run with the steps so far.
#ifndef LUMIVAR_FUZZ_CORE_CHECKS_H
#define LUMIVAR_FUZZ_CORE_CHECKS_H

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core_model.h"
#include "d2xx.h"
#include "fake_driver.h"
#include "fake_platform.h"
#include "library.h"

namespace fuzz {

// What a step gave back that the library's state does not show.
struct Outcome {
  std::optional<std::int32_t> result;
  std::optional<int> modulesAfterUnload; // driver loads held once OnProcessDetach returned
};

class Checker {
public:
  Checker(fakes::FakePlatform& platform, const std::vector<std::string>& steps);

  // Marks where the step begins in the fakes' records.
  void BeginStep(const Model& model);
  // `library` is null once the library has ended. What only the run can tell (the frame a
  // burst's writers left) is handed to the model, once checked.
  void EndStep(const Expectation& expected, const Outcome& outcome, Model& model,
               lumivar::Library* library);

private:
  [[noreturn]] void Fail(const std::string& what) const;
  d2xx::Handle Bind(HandleId id, d2xx::Handle actual, const std::string& where);
  d2xx::Handle Resolve(HandleId id) const;

  // The calls of a burst's sender on its own, which come first: how many, and how many of
  // them wrote slots.
  std::size_t CheckFreeCalls(const FreeRun& run, const std::vector<fakes::DriverCall>& calls,
                             std::size_t& slotWrites);
  void CheckCalls(const Expectation& expected, const std::vector<fakes::DriverCall>& calls,
                  std::size_t freeCalls);
  // `boxes` from the `first`th box of the run on.
  void CheckBoxes(const Expectation& expected, const std::vector<fakes::ShownBox>& boxes,
                  std::size_t first);
  void CheckFrames(const Expectation& expected, const std::vector<fakes::SentFrame>& frames,
                   std::size_t slotWrites, std::optional<std::uint8_t>& lastStartCode);
  void CheckPauses(const Expectation& expected, const std::vector<std::uint32_t>& pauses,
                   std::size_t freeCalls);
  void CheckState(const Model& model, lumivar::Library* library);

  fakes::FakePlatform& platform_;
  const std::vector<std::string>& steps_;
  std::map<HandleId, d2xx::Handle> handles_;
  std::optional<std::size_t> held_; // the box the sender waits in as the step begins
  std::size_t calls_ = 0;
  std::size_t boxes_ = 0;
  std::size_t frames_ = 0;
  std::size_t pauses_ = 0;
  std::thread::id host_ = std::this_thread::get_id();
  std::thread::id sender_;
};

} // namespace fuzz

#endif
