// The sender's pause on both of its paths. Where the system has a high-resolution waitable timer,
// the sender makes one and arms it for DmxRate ms at every pause; where the system refuses it, as
// Windows before 10 1803 does (here: the test answers the library's call for the system), the
// sender waits DmxRate ms on its stop event with the system's tick raised to 1 ms while it runs;
// where the system makes the timer but then will not arm it or wait on it, the sender gives it up
// at its first pause for the timed wait. On every path, a pause lasts at least DmxRate ms and, in
// some of the frames looked at, not a few ms more (frame_pacing.h); a rate of 0 or less means none,
// and a stop ends even the longest pause at once and leaves nothing behind. What the library asked
// of the system is read from its timer calls (timer_calls.h): the tick is raised before the first
// pause and lowered after the last.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <tuple>

#include "dll_fixture.h"
#include "footprint_check.h"
#include "frame_pacing.h"
#include "timer_calls.h"

namespace {

using ::testing::ElementsAreArray;
using lumivar::footprint::Footprint;

// What a sender that ran and stopped, having paused `pauses` times at `rate`, asked of the
// system on `path`, in order. It asks for one high-resolution timer. On the timer it arms it
// and waits on it at every pause and never touches the tick. Without a timer it raises the
// tick before its first pause and lowers it after its last, and waits `rate` in between; a
// timer it cannot arm or wait on at its first pause is given up there for the same.
std::vector<TimerCall> DueTimerCalls(PausePath path, std::int32_t rate, std::size_t pauses) {
  std::vector<TimerCall> due{{TimerCallKind::CreateTimer, kHighResolutionTimer}};
  const auto repeat = [&](std::initializer_list<TimerCall> pause, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
      due.insert(due.end(), pause);
    }
  };
  const TimerCall arm{TimerCallKind::ArmTimer, RelativeDueTime(rate)};
  const TimerCall waitOnTheTimer{TimerCallKind::WaitOnTheTimer};
  const TimerCall timedWait{TimerCallKind::TimedWait, rate};
  const bool timerGivenUp = path != PausePath::OnTheTimer && pauses > 0;
  if (path == PausePath::OnTheTimer) {
    repeat({arm, waitOnTheTimer}, pauses);
  }
  if (path == PausePath::ArmFails && pauses > 0) {
    due.push_back(arm);
  }
  if (path == PausePath::TimerWaitFails && pauses > 0) {
    due.insert(due.end(), {arm, waitOnTheTimer});
  }
  if (path == PausePath::TimedWait || timerGivenUp) {
    due.push_back({TimerCallKind::RaiseTick, 1});
    repeat({timedWait}, pauses);
    due.push_back({TimerCallKind::LowerTick, 1});
  }
  return due;
}

int TimerHandles() { return Footprint::Now().HandlesOfType("Timer"); }

class PauseTest : public DllTest {
protected:
  // From now on the library's timer calls are recorded, and answered as `path` has them.
  void RecordTimerCalls(PausePath path) { ::RecordTimerCalls(dll.Module(), path); }

  // Once a sender has run and stopped: it paused `pauses` times or more, and its calls, in
  // their order, are those due for as many pauses. Gives the number of pauses it made.
  static std::size_t ExpectOneSenderPausedOn(PausePath path, std::int32_t rate,
                                             std::size_t pauses) {
    const std::vector<TimerCall> calls = RecordedTimerCalls();
    const TimerCallKind pause =
        path == PausePath::OnTheTimer ? TimerCallKind::ArmTimer : TimerCallKind::TimedWait;
    const auto made = static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const TimerCall& call) { return call.kind == pause; }));
    EXPECT_GE(made, pauses) << "pauses";
    EXPECT_THAT(calls, ElementsAreArray(DueTimerCalls(path, rate, made)));
    return made;
  }
};

struct RateCase {
  const char* name;
  std::int32_t rate;
  std::uint64_t pauseNs; // what the sender must wait after each frame
  std::size_t frames;    // looked at
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

using PathAndRate = std::tuple<PausePath, RateCase>;

class PauseRateTest : public PauseTest, public ::testing::WithParamInterface<PathAndRate> {};

TEST_P(PauseRateTest, EveryPauseLastsTheRateOnTheTimerOrInTheTimedWait) {
  const auto& [path, c] = GetParam();
  RecordTimerCalls(path);
  if (HasFatalFailure()) {
    return;
  }
  dll.SetDmxRate(c.rate); // before the sender starts, so that it paces every frame
  const int timersBefore = TimerHandles();
  OpenInterface();
  ASSERT_TRUE(device.WaitForFrames(c.frames + 1, std::chrono::seconds(30)));
  const int timersWhileSending = TimerHandles();
  EXPECT_EQ(dll.CloseDmx(), 1);

  ExpectFramesPacedBy(device, 0, c.frames, c.pauseNs);
  // The pause after each frame looked at began before the frame after it.
  const std::size_t pauses = ExpectOneSenderPausedOn(path, c.rate, c.pauseNs > 0 ? c.frames : 0);
  if (c.pauseNs == 0) {
    EXPECT_EQ(pauses, 0u) << "a pause is made for no pause";
  }
  const bool timerHeld =
      path == PausePath::OnTheTimer || (path != PausePath::TimedWait && pauses == 0);
  EXPECT_EQ(timersWhileSending, timersBefore + (timerHeld ? 1 : 0))
      << "the timers held while sending";
  EXPECT_EQ(TimerHandles(), timersBefore) << "the stopped sender left its timer open";
  ExpectNoViolations();
}

const RateCase kRates[] = {{"Negative", -5, 0, 8},
                           {"Zero", 0, 0, 8},
                           {"OneMillisecond", 1, 1'000'000, 8},
                           {"FiveMilliseconds", 5, 5'000'000, 8},
                           {"Default", 30, 30'000'000, 8},
                           {"OneSecond", 1000, 1'000'000'000, 5}};

INSTANTIATE_TEST_SUITE_P(
    Rates, PauseRateTest,
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait,
                                         PausePath::ArmFails, PausePath::TimerWaitFails),
                       ::testing::ValuesIn(kRates)),
    [](const auto& row) {
      return std::string(NameOf(std::get<0>(row.param))) + "_" + std::get<1>(row.param).name;
    });

enum class Stop { CloseDmx, Unload };

const char* NameOf(Stop stop) { return stop == Stop::CloseDmx ? "CloseDmx" : "Unload"; }
void PrintTo(Stop stop, std::ostream* out) { *out << NameOf(stop); }

using PathAndStop = std::tuple<PausePath, Stop>;

class LongestPauseTest : public PauseTest, public ::testing::WithParamInterface<PathAndStop> {};

// The largest rate, 2^31 - 1 ms, is over three weeks: a stop that did not cut it short would
// hang the test, and a due time that overflowed would end it at once.
TEST_P(LongestPauseTest, HoldsUntilAStopEndsItAtOnceLeavingNothing) {
  const auto& [path, stop] = GetParam();
  const ImportsHeld imports(dll.Module());
  OpenCloseAndReload(dll, *robot);
  ASSERT_TRUE(device.Reset());
  const Footprint before = ReadWithTheLibraryUnloaded(dll, robot);
  RecordTimerCalls(path);
  if (HasFatalFailure()) {
    return;
  }
  dll.SetDmxRate(INT_MAX);
  ASSERT_EQ(dll.Lumivar(), 1);
  ASSERT_TRUE(WaitForTheFirstFrameAndNoCall()) << "the first frame is not sent";
  Sleep(500);
  EXPECT_EQ(device.ReadCounters().framesTotal, 1u) << "the longest pause ended early";

  if (stop == Stop::CloseDmx) {
    EXPECT_EQ(dll.CloseDmx(), 1);
  } else {
    dll.Unload();
  }
  EXPECT_EQ(OpenHandle(), 0u) << "the device is given back";
  ExpectOneSenderPausedOn(path, INT_MAX, 1);
  ExpectNoViolations();
  ExpectBackWithTheLibraryUnloaded(dll, robot, before);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LongestPauseTest,
    ::testing::Combine(::testing::Values(PausePath::OnTheTimer, PausePath::TimedWait),
                       ::testing::Values(Stop::CloseDmx, Stop::Unload)),
    [](const auto& row) {
      return std::string(NameOf(std::get<0>(row.param))) + "_" + NameOf(std::get<1>(row.param));
    });

} // namespace
