/*
 * Polls a condition about every 5 ms until it holds or the timeout passes, testing it at least
 * once even with a zero timeout.
 */
#include "waiting.h"

#include <thread>

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
