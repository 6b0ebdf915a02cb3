// How the frames of a sending library were paced, for the tests that set a rate.
//
// A frame's period, from its break to the next, is its line time, the virtual interface's own
// lateness in handing the frame's calls back after their line time (its waits, which a busy
// host ends late: 0.2 ms a frame at the least here, 1 ms typically, up to 97 ms), and the
// sender's time between its calls, the pause among it. The checks take the first two off the
// period and look at the sender's part alone: not shorter than the pause in any frame (the
// interface's lateness would hide a pause a little short), and not much longer in the least
// of several frames in a row (a busy host delays some frames, a stray wait in the sender's
// loop every one).
#ifndef LUMIVAR_TESTS_FRAME_PACING_H
#define LUMIVAR_TESTS_FRAME_PACING_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "virtual_interface_client.h"

// The line time of a frame without its pause: the two break calls of 250 us each, and the two
// writes (the start code, then the slots), each its USB transfer before its bytes, 513 bytes
// of 44 us in all.
constexpr std::uint64_t kBreakCallNs = 250'000;
constexpr std::uint64_t kWriteTransferNs = VI_WRITE_TRANSFER_NS;
constexpr std::uint64_t kByteNs = 44'000;
constexpr std::uint64_t kFrameLineNs = 2 * kBreakCallNs + 2 * kWriteTransferNs + 513 * kByteNs;

// How much longer than the pause the sender may take between the calls of a frame, in the
// least of several frames in a row. Measured over six runs of the whole test command here
// (2,240 frames, on a shared host whose load average went from 8 to 90): in single frames the
// sender took up to 60 ms beyond the pause, a system wait ending that late on a busy host; but
// the least over 8 frames was at most 1.1 ms, over 4 or 5 frames of one-second pauses 0.5 ms,
// and over 3 of those 3.6 ms (once, the three ending 3.6 to 36 ms late: so that row looks at
// 5). A sleep of 5 ms in the sender's loop raises every frame by 5 ms or more; the bound sits
// below that. The periods themselves, the virtual interface's lateness in them, bound nothing:
// their least excess over line time and pause reached 31 ms over 4 frames.
constexpr std::int64_t kSenderSlackNs = 4'000'000;

// How much longer than `pauseNs` the sender took between the calls of `frame`; negative if
// less. Empty if the frame's calls are no longer kept.
inline std::optional<std::int64_t> SendersTimeBeyondThePauseNs(
    const virtual_interface::Frame& frame, const std::vector<virtual_interface::Call>& calls,
    std::uint64_t pauseNs) {
  const auto breakBegunAt = [&calls](std::vector<virtual_interface::Call>::const_iterator from,
                                     std::uint64_t breakStartNs) {
    return std::find_if(from, calls.end(), [&](const virtual_interface::Call& call) {
      return call.entryPoint == VI_FT_SetBreakOn && call.exitNs == breakStartNs;
    });
  };
  const auto breakOn = breakBegunAt(calls.begin(), frame.breakStartNs);
  const auto nextBreakOn = breakBegunAt(breakOn, frame.breakStartNs + frame.periodNs);
  if (nextBreakOn == calls.end()) {
    return std::nullopt;
  }
  std::uint64_t handBackNs = 0;
  for (auto call = breakOn; call != nextBreakOn; ++call) {
    handBackNs += call->returnNs - call->exitNs;
  }
  return static_cast<std::int64_t>(frame.periodNs - handBackNs) -
         static_cast<std::int64_t>(kFrameLineNs + pauseNs);
}

// Frames first to first + count - 1, each followed by a pause of `pauseNs`: in none of them did
// the sender take less than that pause between its calls, and in one of them at least no more
// than kSenderSlackNs beyond it.
inline void ExpectFramesPacedBy(const virtual_interface::Client& device, std::uint64_t first,
                                std::uint64_t count, std::uint64_t pauseNs) {
  const std::vector<virtual_interface::Call> calls = device.Calls();
  std::int64_t leastBeyondNs = INT64_MAX;
  for (std::uint64_t number = first; number < first + count; ++number) {
    const std::optional<virtual_interface::Frame> frame = device.ReadFrame(number);
    ASSERT_TRUE(frame.has_value()) << "frame " << number;
    const std::optional<std::int64_t> beyondNs =
        SendersTimeBeyondThePauseNs(*frame, calls, pauseNs);
    ASSERT_TRUE(beyondNs.has_value()) << "the calls of frame " << number << " are not kept";
    EXPECT_GE(*beyondNs, 0) << "ns, the sender's time beyond the pause in frame " << number;
    leastBeyondNs = std::min(leastBeyondNs, *beyondNs);
  }
  EXPECT_LE(leastBeyondNs, kSenderSlackNs)
      << "ns, the least time beyond the pause the sender took in frames " << first << " to "
      << first + count - 1;
}

#endif
