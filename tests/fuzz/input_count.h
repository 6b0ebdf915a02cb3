// Counts the inputs a fuzz target runs and, when the program ends normally, says how many in
// one line, "<name>: N inputs in S s", which the test command's summary picks up. A finding
// ends the program by abort, so no count is printed then.
#ifndef LUMIVAR_FUZZ_INPUT_COUNT_H
#define LUMIVAR_FUZZ_INPUT_COUNT_H

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace fuzz {

class InputCount {
public:
  explicit InputCount(const char* name) : name_(name) {}
  ~InputCount() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_)
            .count();
    std::fprintf(stderr, "%s: %llu inputs in %lld s\n", name_,
                 static_cast<unsigned long long>(count_), static_cast<long long>(seconds));
  }
  InputCount(const InputCount&) = delete;
  InputCount& operator=(const InputCount&) = delete;

  void Add() { ++count_; }

private:
  const char* name_;
  std::uint64_t count_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace fuzz

#endif
