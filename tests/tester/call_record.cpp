/*
 * Sets up a named shared memory block, passes its name on through the environment, and reads back
 * the calls another process records there. A CallRecord must exist before that process starts,
 * since a child gets its environment at creation. Without a block the test fails and the queries
 * report nothing recorded.
 */
#include "call_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include "waiting.h"

CallRecord::CallRecord() {
  // The process id keeps tests that run side by side from sharing one block.
  const std::string name = "Local\\LumivarTesterRecord." + std::to_string(GetCurrentProcessId());
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                sizeof(recorded::Block), name.c_str());
  void* view =
      mapping_ == nullptr ? nullptr : MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (view == nullptr) {
    ADD_FAILURE() << "no shared block for the recorded calls";
    return;
  }
  // Zeroes the counters and the hold before the name is made known.
  block_ = new (view) recorded::Block();
  SetEnvironmentVariableA(recorded::kBlockNameVariable, name.c_str());
}

CallRecord::~CallRecord() {
  SetEnvironmentVariableA(recorded::kBlockNameVariable, nullptr);
  if (block_ != nullptr) {
    UnmapViewOfFile(block_);
  }
  if (mapping_ != nullptr) {
    CloseHandle(mapping_);
  }
}

int CallRecord::Loads() const { return block_ == nullptr ? 0 : block_->loads.load(); }

std::vector<recorded::Call> CallRecord::Calls() const {
  if (block_ == nullptr) {
    return {};
  }
  // Reading the counter before copying takes finished calls only; a counter of 5000 would give
  // 4096.
  const auto count = std::min<std::uint32_t>(static_cast<std::uint32_t>(block_->recorded.load()),
                                             recorded::kCallsKept);
  return {block_->calls, block_->calls + count};
}

std::vector<recorded::Call> CallRecord::CallsOf(recorded::Export called) const {
  std::vector<recorded::Call> calls = Calls();
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [&](const recorded::Call& call) { return call.called != called; }),
              calls.end());
  return calls;
}

// A count above 4096 is never reached, as Calls() stops there.
bool CallRecord::WaitForCalls(std::size_t count) const {
  return WaitFor([&] { return Calls().size() >= count; });
}

void CallRecord::HoldBoxedCalls(bool hold) {
  if (block_ != nullptr) {
    block_->holdInCalls.store(hold ? 1 : 0);
  }
}
