// What the process-end host (process_end_host.cpp) and its test share: its modes, its exit
// codes and the line it prints as it ends its process.
#ifndef LUMIVAR_TESTS_PROCESS_END_HOST_H
#define LUMIVAR_TESTS_PROCESS_END_HOST_H

#include <cstddef>

namespace lumivar::tests::process_end {

constexpr const char* kReturnFromMain = "return";
constexpr const char* kExitFromThread = "exit-from-thread";

// It ended its process as asked.
constexpr int kReturnedFromMain = 7;
constexpr unsigned kExitedFromThread = 9;
// It could not.
constexpr int kUsage = 1;
constexpr int kNoLibrary = 2;
constexpr int kNotOpened = 3;
constexpr int kLevelsNotOnTheLine = 4;
constexpr int kNoThread = 5;
constexpr int kNoWriteSeen = 6;

// Followed by the performance counter's reading as it ends the process.
constexpr const char* kEndingAt = "ending at ";

constexpr std::size_t kFrameSlots = 512;

} // namespace lumivar::tests::process_end

#endif
