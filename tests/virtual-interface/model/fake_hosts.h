// Hosts for the model in native tests. FakeHost's clock only moves when a call waits (it
// jumps to the moment waited for) or when the test moves it, so recorded times are exact.
// BlockingHost also holds waiting calls until the test lets them go, so that two threads can
// be inside calls at the same time.
#ifndef VIRTUAL_INTERFACE_TESTS_FAKE_HOSTS_H
#define VIRTUAL_INTERFACE_TESTS_FAKE_HOSTS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host.h"

namespace virtual_interface::testing {

class FakeHost : public Host {
public:
  // Far from zero, so that a time taken from nowhere stands out.
  static constexpr Nanoseconds kStart = 1'000'000'000;

  Nanoseconds Now() override { return now_.load(); }
  void WaitUntil(Nanoseconds moment) override {
    Nanoseconds now = now_.load();
    while (now < moment && !now_.compare_exchange_weak(now, moment)) {
    }
  }
  std::uint32_t CurrentThreadId() override {
    static std::atomic<std::uint32_t> nextId{1};
    thread_local const std::uint32_t id = nextId++;
    return id;
  }
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

  // Time passing between calls, as a caller's own work would take.
  void Advance(Nanoseconds length) { now_ += length; }

private:
  std::atomic<Nanoseconds> now_{kStart};
  std::mutex mutex_;
};

class BlockingHost : public FakeHost {
public:
  // From now on every wait blocks until Release.
  void HoldWaits() {
    const std::lock_guard<std::mutex> guard(holdMutex_);
    holding_ = true;
  }
  // Whether `count` calls are blocked in their wait (gives up after a few seconds).
  bool AwaitBlockedCalls(int count) {
    std::unique_lock<std::mutex> guard(holdMutex_);
    return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return blocked_ >= count; });
  }
  void Release() {
    const std::lock_guard<std::mutex> guard(holdMutex_);
    holding_ = false;
    changed_.notify_all();
  }

  void WaitUntil(Nanoseconds moment) override {
    {
      std::unique_lock<std::mutex> guard(holdMutex_);
      ++blocked_;
      changed_.notify_all();
      changed_.wait(guard, [&] { return !holding_; });
      --blocked_;
    }
    FakeHost::WaitUntil(moment);
  }

private:
  std::mutex holdMutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  int blocked_ = 0;
};

} // namespace virtual_interface::testing

#endif
