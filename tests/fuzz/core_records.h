// What the fakes recorded during one step of the core fuzzer, and one thread's share of it in
// the order that thread made it: its driver calls and its boxes, each box placed after the
// calls that had been made when it showed.
#ifndef LUMIVAR_FUZZ_CORE_RECORDS_H
#define LUMIVAR_FUZZ_CORE_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fake_driver.h"
#include "fake_platform.h"

namespace fuzz {

struct Records {
  std::size_t firstCall = 0; // the number, in the run, of the step's first call
  std::vector<fakes::DriverCall> calls;
  std::vector<fakes::ShownBox> boxes;
  std::vector<fakes::SentFrame> frames;
  std::vector<std::uint32_t> pauses;
};

// One thread's calls and boxes of a step, read from the front.
class Strand {
public:
  Strand() = default;
  Strand(const Records& records, std::thread::id thread);

  bool Done() const { return at_ == events_.size(); }
  // The next event if it is a call (a box), else null.
  const fakes::DriverCall* NextCall() const;
  const fakes::ShownBox* NextBox() const;
  void Skip() { ++at_; }
  // The number, in the run, of the next call: that of the call after the last when none is left.
  std::size_t NextCallNumber() const;
  std::size_t Calls() const { return calls_; }
  // What is left, one event a line, for a report.
  std::string Rest() const;

private:
  struct Event {
    const fakes::DriverCall* call;
    const fakes::ShownBox* box;
    std::size_t number; // of a call, in the run
  };
  std::vector<Event> events_;
  std::size_t at_ = 0;
  std::size_t calls_ = 0;
  std::size_t end_ = 0;
};

std::string HandleText(d2xx::Handle handle);
std::string CallText(const fakes::DriverCall& call);

} // namespace fuzz

#endif
