// What the benchmarks share: figures of a series of measurements, the time between two
// readings of the performance counter, and a thread's processor time.
#ifndef LUMIVAR_BENCH_BENCH_FIGURES_H
#define LUMIVAR_BENCH_BENCH_FIGURES_H

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

// The value a `fraction` of the way up the sorted values: 0.5 the median, 1.0 the worst.
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

inline double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

// The microseconds from one reading of QueryPerformanceCounter to a later one.
inline double MicrosBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

// The processor time `thread` has used so far, in kernel and user mode, in seconds.
inline double ProcessorSeconds(HANDLE thread) {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(thread, &created, &ended, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7; // 100 ns ticks
}

} // namespace bench

#endif
