// The block the recording stand-in Lumivar.dll writes into (recorded_calls.h), created by the
// test before it starts the tester and named in the environment the tester inherits.
#ifndef LUMIVAR_TESTS_TESTER_CALL_RECORD_H
#define LUMIVAR_TESTS_TESTER_CALL_RECORD_H

#include <windows.h>

#include <cstddef>
#include <vector>

#include "recorded_calls.h"

class CallRecord {
public:
  CallRecord();
  ~CallRecord();
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;

  int Loads() const;
  std::vector<recorded::Call> Calls() const;
  std::vector<recorded::Call> CallsOf(recorded::Export called) const;
  bool WaitForCalls(std::size_t count) const;
  // Lumivar, CloseDmx and the setters keep running the tester's messages, as a box does,
  // until the hold is taken off.
  void HoldBoxedCalls(bool hold);

private:
  HANDLE mapping_ = nullptr;
  recorded::Block* block_ = nullptr;
};

#endif
