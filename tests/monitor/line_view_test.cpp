// What the window shows, from successive looks at the published block.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "line_view.h"

namespace lumivar::monitor {
namespace {

using std::chrono::milliseconds;

// The flags of a frame that went through every stage. A test that needs an earlier stage clears or
// replaces them, since Sending fills in the frame's fields whatever the flags say.
constexpr std::uint32_t kFrameFlags =
    VI_FRAME_BREAK_ENDED | VI_FRAME_HAS_START_CODE | VI_FRAME_COMPLETE;

// The sum wraps at 256: seed 3 and slot 99 give 3 + 693 = 696, stored as 184. Neighbouring slots
// differ by 7, so a level read from the slot next door fails the comparison; slots 256 apart share
// a level.
std::uint8_t PatternLevel(std::uint8_t seed, std::size_t slot) {
  return static_cast<std::uint8_t>(seed + slot * 7);
}

constexpr std::uint64_t kPeriodNs = 22676000;

// A block as a sender of DMX leaves it: 250000 baud 8N2, the device open, and its newest
// complete frame, one of frames 22.676 ms apart, carrying `slotCount` slots of a pattern that
// starts at `seed`.
Publication Sending(std::uint64_t framesTotal, std::uint8_t seed, std::uint32_t slotCount = 512) {
  // Value-initialised, so every count not set below is zero, the violation counters and
  // openHandleUnplugged among them.
  Publication block{};
  block.version = VI_PUBLICATION_VERSION;
  block.size = sizeof block;
  block.sequence = 2; // published once, and whole
  block.counters.framesTotal = framesTotal;
  block.counters.devicePresent = 1;
  block.counters.openHandle = 0x1000;
  block.line.baudRate = 250000;
  block.line.dataBits = 8;
  block.line.stopBits = 2;
  VirtualInterfaceFrame& frame = block.newestFrame;
  // Frames are numbered from 0 and the last one begun is still under way: with 100 begun, frame 99
  // is on the line and 98 is the newest complete one. Below 2 the subtraction wraps, so callers
  // that pass less replace newestFrame afterwards.
  frame.number = framesTotal - 2;
  frame.flags = kFrameFlags;
  frame.startCode = 0;
  frame.slotCount = slotCount;
  frame.breakLengthNs = 176000;
  frame.markAfterBreakNs = 12000;
  // Derived from the number so that blocks of successive looks agree with each other: frames 98
  // and 102 lie exactly four periods apart, and a mean between them equals the period.
  frame.breakStartNs = frame.number * kPeriodNs;
  frame.periodNs = kPeriodNs;
  // slotCount may be larger than the array, as in the case of 600 slots; the bound keeps the
  // writes inside it while the frame still reports 600.
  for (std::size_t i = 0; i < std::min<std::size_t>(slotCount, kSlotCount); ++i) {
    frame.slots[i] = PatternLevel(seed, i);
  }
  return block;
}

const Watched kWatching{Watch::Watching, 316, "Host.exe"};

// The wall clock runs with the monitor's own: the time of day of a moment.
TimeOfDay ClockAt(Moment moment) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
  // Whole seconds, cut and not rounded: the fixture's first moment, 60000 ms, is 00:01:00, and so
  // is one 900 ms later. The hour wraps at 24.
  return {static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

// Each test drives one LineView through Look, which stands for a tick of the monitor: it observes
// at `now` and then moves `now` on by 100 ms. The tests read the texts, levels and requests that
// result.
class MonitorLineView : public ::testing::Test {
protected:
  void Look(const Watched& watched, const std::optional<Publication>& copy) {
    // The view gets the moment before it is advanced. A test that needs the moment of a look must
    // copy `now` before calling Look, or call view.Observe itself.
    view.Observe(watched, copy, now, ClockAt(now));
    now += milliseconds(100);
  }
  void ExpectNothingShownOfAProcess() const {
    for (std::size_t i = 0; i < kReadoutCount; ++i) {
      const auto readout = static_cast<Readout>(i);
      // These two have a text even without a process: the watch readout says what is waited for,
      // and the channel readout names the selected slot.
      if (readout != Readout::Watch && readout != Readout::Channel) {
        EXPECT_EQ(view.Text(readout), kNothing) << "readout " << i;
      }
    }
    // Slot 0 is selected from the start, and slots are shown counted from 1.
    EXPECT_EQ(view.Text(Readout::Channel), "Channel 1: not in the frame");
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      ASSERT_FALSE(view.Level(slot)) << "slot " << slot;
    }
    const Requests possible = view.Possible();
    EXPECT_FALSE(possible.unplug || possible.plugBack || possible.failWrites);
  }

  LineView view;
  Moment now = Moment{} + milliseconds(60000);
};

TEST_F(MonitorLineView, WaitingShowsOnlyWhatItWaitsFor) {
  // Checked before the first look as well, so the state of a newly made view is held to the same
  // rule as one that has looked and found no process.
  ExpectNothingShownOfAProcess();
  Look({Watch::WaitingForAny, 0, {}}, std::nullopt);
  EXPECT_EQ(view.Text(Readout::Watch), WatchText({Watch::WaitingForAny, 0, {}}));
  ExpectNothingShownOfAProcess();
}

TEST_F(MonitorLineView, ShowsTheNewestFrameAndTheCounters) {
  Publication block = Sending(1234, 3);
  // A start code other than 0, so that the decimal and the hexadecimal form differ: 0x17 is 23.
  block.newestFrame.startCode = 0x17;
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Host.exe (process 316)");
  EXPECT_EQ(view.Text(Readout::StartCode), "23 (0x17)");
  EXPECT_EQ(view.Text(Readout::BreakLength), "176.0 \u00b5s");
  EXPECT_EQ(view.Text(Readout::MarkAfterBreak), "12.0 \u00b5s");
  EXPECT_EQ(view.Text(Readout::FramePeriod), "22.68 ms");
  EXPECT_EQ(view.Text(Readout::SlotsPerFrame), "512");
  EXPECT_EQ(view.Text(Readout::FramesTotal), "1234");
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), "44.1") << "the rate of the frame's period";
  EXPECT_EQ(view.Text(Readout::Line), "250000 baud 8N2");
  EXPECT_EQ(view.Text(Readout::Device), "Plugged in");
  EXPECT_EQ(view.Text(Readout::Interface), "Open");
  EXPECT_EQ(view.Text(Readout::CallsOnClosedHandle), "0");
  EXPECT_EQ(view.Text(Readout::OverlappingCalls), "0");
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    ASSERT_EQ(view.Level(slot), PatternLevel(3, slot)) << "slot " << slot;
  }
}

struct LengthCase {
  const char* name;
  std::uint32_t slotCount;
  const char* shown;
  // Differs from slotCount only above 512: a frame of 600 slots has levels for the 512 that the
  // block can hold.
  std::size_t slotsWithLevels;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class MonitorLineViewFrameLength : public MonitorLineView,
                                   public ::testing::WithParamInterface<LengthCase> {};

TEST_P(MonitorLineViewFrameLength, OnlyTheSlotsTheFrameCarriedHaveLevels) {
  const LengthCase& c = GetParam();
  Look(kWatching, Sending(10, 1, c.slotCount));
  EXPECT_EQ(view.Text(Readout::SlotsPerFrame), c.shown);
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    // Compares presence and not value, because a slot that was carried at level 0 must still count
    // as having a level.
    ASSERT_EQ(view.Level(slot).has_value(), slot < c.slotsWithLevels) << "slot " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, MonitorLineViewFrameLength,
                         ::testing::Values(LengthCase{"StartCodeAlone", 0, "0", 0},
                                           LengthCase{"Short", 24, "24", 24},
                                           LengthCase{"AllButOne", 511, "511", 511},
                                           LengthCase{"Longer", 600, "600", 512}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MonitorLineView, ABlockNothingWasPublishedInYetShowsNothing) {
  // Only version and size are filled in; sequence stays 0, where Sending sets 2. The process is
  // named all the same, but no zero of the empty block may appear as a reading.
  Publication loaded{};
  loaded.version = VI_PUBLICATION_VERSION;
  loaded.size = sizeof loaded;
  Look(kWatching, loaded);
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Host.exe (process 316)");
  ExpectNothingShownOfAProcess();
}

TEST_F(MonitorLineView, BeforeTheFirstCompleteFrameOnlyTheCountersShow) {
  Publication block = Sending(1, 3);
  // One break has begun and no frame is complete, so the frame is all zeros, flags included. This
  // also discards the number that wrapped in Sending.
  block.newestFrame = VirtualInterfaceFrame{};
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::FramesTotal), "1");
  EXPECT_EQ(view.Text(Readout::Device), "Plugged in");
  for (const Readout readout : {Readout::StartCode, Readout::BreakLength, Readout::MarkAfterBreak,
                                Readout::FramePeriod, Readout::SlotsPerFrame}) {
    EXPECT_EQ(view.Text(readout), kNothing) << static_cast<int>(readout);
  }
  EXPECT_FALSE(view.Level(0));
}

TEST_F(MonitorLineView, ABreakWithNoStartCodeAfterItShowsNoStartCode) {
  Publication block = Sending(5, 3, 0);
  block.newestFrame.flags = VI_FRAME_BREAK_ENDED | VI_FRAME_COMPLETE;
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::BreakLength), "176.0 \u00b5s");
  EXPECT_EQ(view.Text(Readout::StartCode), kNothing);
  EXPECT_EQ(view.Text(Readout::MarkAfterBreak), kNothing);
}

// A sender whose line clock runs with the monitor's: its frames back to back, each lasting
// the period the sender had at its break; a silent span sends none, and a closed one closes
// the interface for its length and opens it again with a new handle.
class Sender {
public:
  explicit Sender(Moment start) : start_(start), end_(start) {}
  // Frames of `period` for `span`, or none for it with no period.
  void Send(milliseconds period, milliseconds span) {
    // The break at the very end of the span is left out because the next span starts there: 25 ms
    // over 3000 ms gives 120 breaks, the last at 2975 ms. Testing the period first keeps a silent
    // span from looping without end.
    for (Moment at = end_; period.count() > 0 && at < end_ + span; at += period) {
      breaks_.push_back(at);
    }
    end_ += span;
  }
  void Close(milliseconds span) {
    // Stored as a half-open interval: closed at `from`, open again at `to`. No break is recorded
    // in between, so the frame under way stretches to the first break after the close.
    closes_.push_back({end_, end_ + span});
    end_ += span;
  }
  Moment End() const { return end_; }
  // Its block at `now`: the newest complete frame is the newest whose next break has begun.
  Publication BlockAt(Moment now) const {
    // Counts the breaks at or before `now`; one that falls exactly on `now` has begun. The binary
    // search relies on breaks_ being in order, which holds because each span starts where the last
    // one ended.
    const auto begun = static_cast<std::size_t>(
        std::upper_bound(breaks_.begin(), breaks_.end(), now) - breaks_.begin());
    Publication block = Sending(begun, 3);
    block.counters.openHandle = HandleAt(now);
    // A frame is complete only when the next break begins, so with fewer than two breaks there is
    // none, and the index begun - 2 below would wrap.
    if (begun < 2) {
      block.newestFrame = VirtualInterfaceFrame{};
      return block;
    }
    VirtualInterfaceFrame& frame = block.newestFrame;
    // Replaces the even spacing of Sending with the recorded breaks. The index begun - 2 is also
    // the frame's number, so number and break time stay in step.
    frame.breakStartNs = LineClockNs(breaks_[begun - 2]);
    // The period reaches to the next break whatever lies between: a last break at 1975 ms followed
    // by one at 4000 ms gives a frame of 2025 ms.
    frame.periodNs = LineClockNs(breaks_[begun - 1]) - frame.breakStartNs;
    for (const Closed& closed : closes_) {
      // The close belongs to the frame in which it began. With breaks at 2000 and 2050 ms and a
      // close at 2010 ms, the frame from 2000 ms gets the flag and the one from 2050 ms does not.
      if (breaks_[begun - 2] <= closed.from && closed.from < breaks_[begun - 1]) {
        frame.flags |= VI_FRAME_SPANS_CLOSE;
      }
    }
    return block;
  }

private:
  struct Closed {
    Moment from;
    Moment to;
  };
  std::uint64_t LineClockNs(Moment at) const {
    // Line time 0 is the sender's start, unlike the monitor's clock, which begins at 60 s; the
    // view is thus given two clocks with different origins.
    return static_cast<std::uint64_t>(std::chrono::nanoseconds(at - start_).count());
  }
  // 0 while closed; each opening has a handle of its own.
  std::uint64_t HandleAt(Moment at) const {
    std::uint64_t handle = 0x1000;
    for (const Closed& closed : closes_) {
      if (closed.from <= at && at < closed.to) {
        return 0;
      }
      // Counts the closes that are over: 0x1000 before the first, 0x1001 after it. The handle
      // changes even if no look came while it was 0.
      handle += closed.to <= at ? 1 : 0;
    }
    return handle;
  }

  Moment start_;
  Moment end_;
  std::vector<Moment> breaks_;
  std::vector<Closed> closes_;
};

struct Span {
  milliseconds period; // 0: silent, or closed
  milliseconds length;
  bool closed = false; // the interface closed for the span, and opened again after it
};

// The period of 0 alone would mean silence with the interface still open; the flag is what makes
// SendAll call Close.
Span Closed(milliseconds length) { return {milliseconds(0), length, true}; }

void SendAll(Sender& sender, const std::vector<Span>& spans) {
  // The spans are laid end to end in the order given, each starting at the sender's current end.
  for (const Span& span : spans) {
    if (span.closed) {
      sender.Close(span.length);
    } else {
      sender.Send(span.period, span.length);
    }
  }
}

struct PaceCase {
  const char* name;
  std::vector<Span> sent;
  milliseconds watchedAfter; // how long the monitor goes on looking once the sender stopped
  const char* perSecond;
  const char* period;
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

// The readouts tell the same story: nothing seen yet, a line that stopped, or frames at the
// rate their period gives, as far as the texts' digits go.
void ExpectTheSameStory(const LineView& view) {
  const std::string& perSecond = view.Text(Readout::FramesPerSecond);
  const std::string& period = view.Text(Readout::FramePeriod);
  // No rate at all means nothing to measure yet, and a period must not appear alone. This differs
  // from "0.0", which tells of a line that stopped.
  if (perSecond == kNothing) {
    EXPECT_EQ(period, kNothing) << "a period with no rate";
    return;
  }
  if (period == kNothing) {
    EXPECT_EQ(perSecond, "0.0") << "no period beside frames per second";
    return;
  }
  // std::stod reads the leading number and ignores the unit behind it.
  const double periodMs = std::stod(period);
  // The rate is shown to 0.1, so it may be off by 0.05; the period is shown to 0.01 ms, and its
  // error of 0.005 ms moves 1000 / period by 0.005 * 1000 / period². At 25 ms the sum is 0.05 +
  // 0.008 = 0.058.
  const double rounding = 0.05 + 0.005 * 1000 / (periodMs * periodMs);
  EXPECT_NEAR(std::stod(perSecond), 1000 / periodMs, rounding) << "beside " << period;
}

class MonitorLineViewPace : public MonitorLineView,
                            public ::testing::WithParamInterface<PaceCase> {};

TEST_P(MonitorLineViewPace, FramesPerSecondAndTheFramePeriodTellTheSameStoryAtEveryLook) {
  const PaceCase& c = GetParam();
  // Starts at the first look's moment, so that look falls on the first break, when no frame is
  // complete yet.
  Sender sender(now);
  SendAll(sender, c.sent);
  const Moment last = sender.End() + c.watchedAfter;
  // Look advances `now`, which ends the loop. The lengths of all the cases are multiples of 100
  // ms, so the final look falls exactly on `last`, and the texts checked after the loop belong to
  // that moment.
  while (now <= last) {
    const Moment at = now;
    Look(kWatching, sender.BlockAt(at));
    // Failures name the look by its distance to the last one, in milliseconds, negative before it.
    SCOPED_TRACE(std::chrono::duration_cast<milliseconds>(at - last).count());
    ExpectTheSameStory(view);
  }
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), c.perSecond);
  EXPECT_EQ(view.Text(Readout::FramePeriod), c.period);
}

// The expected texts bound the averaging window: 800 ms after the sender's end the old rate still
// stands, 1500 ms after it the line counts as stopped. In the last two cases the earlier frames,
// and the 2025 ms one across the silence, must have left the mean by the last look.
INSTANTIATE_TEST_SUITE_P(
    Senders, MonitorLineViewPace,
    ::testing::Values(
        PaceCase{"Sending", {{milliseconds(25), milliseconds(3000)}}, milliseconds(0), "40.0",
                 "25.00 ms"},
        PaceCase{"StoppedLessThanAWindowAgo", {{milliseconds(25), milliseconds(3000)}},
                 milliseconds(800), "40.0", "25.00 ms"},
        PaceCase{"StoppedAWindowAgo", {{milliseconds(25), milliseconds(3000)}},
                 milliseconds(1500), "0.0", kNothing},
        PaceCase{"SlowedDown",
                 {{milliseconds(25), milliseconds(2000)}, {milliseconds(100), milliseconds(2000)}},
                 milliseconds(0), "10.0", "100.00 ms"},
        PaceCase{"SentAgainAfterAStop",
                 {{milliseconds(25), milliseconds(2000)},
                  {milliseconds(0), milliseconds(2000)},
                  {milliseconds(50), milliseconds(2000)}},
                 milliseconds(0), "20.0", "50.00 ms"}),
    [](const auto& row) { return std::string(row.param.name); });

struct GapCase {
  const char* name;
  milliseconds sentBefore; // frames of 25 ms, then the close
  milliseconds closedFor;
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class MonitorLineViewCloseGap : public MonitorLineView,
                                public ::testing::WithParamInterface<GapCase> {};

// Frames of 25 ms, the interface closed, opened again and frames of 25 ms: no look shows a
// period longer than the frames', whether a look saw the interface closed or not.
TEST_P(MonitorLineViewCloseGap, NoPeriodIsTakenAcrossTheClose) {
  const GapCase& c = GetParam();
  Sender sender(now);
  // In the short case the looks at 2000 and 2100 ms both find the interface open and frames
  // without the flag, so only the changed handle tells of the close. A mean from the frame at 1975
  // ms to the one ending at 2100 ms would give 125 ms over 4 frames, or 31.25 ms.
  SendAll(sender, {{milliseconds(25), c.sentBefore},
                   Closed(c.closedFor),
                   {milliseconds(25), milliseconds(2000)}});
  while (now <= sender.End()) {
    const Moment at = now;
    Look(kWatching, sender.BlockAt(at));
    SCOPED_TRACE(std::chrono::duration_cast<milliseconds>(at - sender.End()).count());
    ExpectTheSameStory(view);
    const std::string& period = view.Text(Readout::FramePeriod);
    if (period != kNothing) {
      // The text has two decimals, so 25.00 passes and 25.01 already fails.
      ASSERT_LE(std::stod(period), 25.005) << "a period across the close";
    }
  }
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), "40.0");
  EXPECT_EQ(view.Text(Readout::FramePeriod), "25.00 ms");
}

// Looks come every 100 ms from the first frame on.
INSTANTIATE_TEST_SUITE_P(Closes, MonitorLineViewCloseGap,
                         ::testing::Values(GapCase{"ClosedForSeconds", milliseconds(2000),
                                                   milliseconds(7000)},
                                           GapCase{"ClosedAndOpenedBetweenTwoLooks",
                                                   milliseconds(2010), milliseconds(40)}),
                         [](const auto& row) { return std::string(row.param.name); });

// The look right after the interface was opened again may be the first one of a process, or
// the only one that finds the frame that was under way at the close.
TEST_F(MonitorLineView, AFrameThatSpansACloseTellsNoPeriod) {
  Publication block = Sending(100, 3);
  block.newestFrame.flags |= VI_FRAME_SPANS_CLOSE;
  // Taken at its word, this would show as 6969.33 ms and 0.1 frames per second.
  block.newestFrame.periodNs = 6969330000;
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::FramePeriod), kNothing);
  // The rate is unknown here, not zero: "0.0" would say that the line had stopped.
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), kNothing);
  EXPECT_EQ(view.Text(Readout::StartCode), "0 (0x00)") << "the frame is shown all the same";
  Look(kWatching, Sending(101, 3));
  EXPECT_EQ(view.Text(Readout::FramePeriod), "22.68 ms");
}

TEST_F(MonitorLineView, ALookWithoutAWholeCopyKeepsWhatWasShown) {
  Look(kWatching, Sending(100, 3));
  Look(kWatching, Sending(104, 3));
  // Copies of the texts, to compare with what the view shows after the look that brings no block.
  const std::string perSecond = view.Text(Readout::FramesPerSecond);
  const std::string period = view.Text(Readout::FramePeriod);
  Look(kWatching, std::nullopt);
  EXPECT_EQ(view.Text(Readout::FramesTotal), "104");
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), perSecond);
  EXPECT_EQ(view.Text(Readout::FramePeriod), period);
  EXPECT_EQ(view.Level(1), PatternLevel(3, 1));
}

TEST_F(MonitorLineView, ChangedSlotsLightUp) {
  Publication block = Sending(100, 3);
  Look(kWatching, block);
  // Slot 5 goes from 38 to 39 while the frame keeps its number: the smallest change of level is
  // enough to light a slot.
  block.newestFrame.slots[5] = static_cast<std::uint8_t>(block.newestFrame.slots[5] + 1);
  // Observe is called directly so that `now` stays at the moment of the change, when the highlight
  // is at its full 1.0.
  view.Observe(kWatching, block, now, ClockAt(now));
  EXPECT_EQ(view.Highlight(5, now), 1.0);
  EXPECT_EQ(view.Highlight(4, now), 0.0);
  EXPECT_EQ(view.Highlight(6, now), 0.0);
}

TEST_F(MonitorLineView, AnotherProcessIsWatchedAfresh) {
  Look(kWatching, Sending(100, 3));
  Look(kWatching, Sending(104, 3));
  // Frames that would follow the first process's, of another period.
  Publication otherBlock = Sending(400, 50);
  otherBlock.newestFrame.periodNs = 30000000;
  const Watched other{Watch::Watching, 999, "Other.exe"};
  view.Observe(other, otherBlock, now, ClockAt(now));
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Other.exe (process 999)");
  EXPECT_EQ(view.Text(Readout::FramesPerSecond), "33.3") << "no rate across two processes";
  EXPECT_EQ(view.Text(Readout::FramePeriod), "30.00 ms");
  EXPECT_EQ(view.Level(0), PatternLevel(50, 0));
  EXPECT_EQ(view.Highlight(0, now), 0.0) << "its levels are a beginning, not a change";
}

// Frames 100 to 108 arrive at three looks, then the sender stops for a few seconds: the last
// one arrived at the third look, whose time of day the monitor names.
class MonitorLineViewHeld : public MonitorLineView {
protected:
  void SendThenStop() {
    for (const std::uint64_t framesTotal : {100u, 104u, 108u}) {
      // Taken before Look moves `now`. Each turn overwrites it, so the third look's time remains.
      lastFrameArrived = ClockAt(now);
      Look(kWatching, Sending(framesTotal, 3));
    }
    // Three seconds of the same block: long enough for the rate to fall to 0.0, and for the clock
    // to go from 00:01:00 to 00:01:03, so that the time of the last look cannot pass for that of
    // the last frame.
    for (int look = 0; look < 30; ++look) {
      Look(kWatching, Sending(108, 3));
    }
  }
  std::string LastFrameAt() const {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", lastFrameArrived.hour,
                  lastFrameArrived.minute, lastFrameArrived.second);
    return text;
  }
  // The last frame and the counts stay, as of a line that carries no frames.
  void ExpectTheLastFrameHeld() const {
    EXPECT_TRUE(view.Held());
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      ASSERT_EQ(view.Level(slot), PatternLevel(3, slot)) << "slot " << slot;
    }
    EXPECT_EQ(view.Text(Readout::FramesTotal), "108");
    EXPECT_EQ(view.Text(Readout::SlotsPerFrame), "512");
    EXPECT_EQ(view.Text(Readout::StartCode), "0 (0x00)");
    EXPECT_EQ(view.Text(Readout::Channel), ChannelText(0, PatternLevel(3, 0)));
    EXPECT_EQ(view.Text(Readout::FramesPerSecond), "0.0");
    EXPECT_EQ(view.Text(Readout::FramePeriod), kNothing);
  }

  TimeOfDay lastFrameArrived;
};

struct EndCase {
  const char* name;
  // Its name is empty in both cases, so the "Host.exe" in the expected text has to come from the
  // looks before the end.
  Watched afterTheEnd; // what the reader tells once the program has ended
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class MonitorLineViewProgramEnd : public MonitorLineViewHeld,
                                  public ::testing::WithParamInterface<EndCase> {};

TEST_P(MonitorLineViewProgramEnd, TheLastFrameAndTheCountsStayMarkedAsTheProgramsEnd) {
  SendThenStop();
  Look(GetParam().afterTheEnd, std::nullopt);
  // A second look in the same state must neither clear the held frame nor replace its time.
  Look(GetParam().afterTheEnd, std::nullopt);
  EXPECT_EQ(view.Text(Readout::Watch), "Host.exe ended: last frame at " + LastFrameAt());
  ExpectTheLastFrameHeld();
  const Requests possible = view.Possible();
  EXPECT_FALSE(possible.unplug || possible.plugBack || possible.failWrites)
      << "no program takes a request";

  // A new program ends the hold at once, and its total of 7 replaces 108 although it is lower.
  const Watched other{Watch::Watching, 999, "Other.exe"};
  Look(other, Sending(7, 50));
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Other.exe (process 999)");
  EXPECT_FALSE(view.Held());
  EXPECT_EQ(view.Level(0), PatternLevel(50, 0));
  EXPECT_EQ(view.Text(Readout::FramesTotal), "7");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MonitorLineViewProgramEnd,
    ::testing::Values(EndCase{"TheProcessAskedFor", {Watch::NotRunning, 316, {}}},
                      EndCase{"TheNewestProgram", {Watch::WaitingForAny, 0, {}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Takes the block by value and clears only the handle; frame and counters stay as the sender left
// them. It overloads the Closed above that makes a span.
Publication Closed(Publication block) {
  block.counters.openHandle = 0;
  return block;
}

TEST_F(MonitorLineViewHeld, TheLastFrameStaysMarkedWhileTheInterfaceIsClosed) {
  SendThenStop();
  Look(kWatching, Closed(Sending(108, 3)));
  Look(kWatching, Closed(Sending(108, 3)));
  EXPECT_EQ(view.Text(Readout::Watch),
            "Host.exe closed the interface: last frame at " + LastFrameAt());
  EXPECT_EQ(view.Text(Readout::Interface), "Not open");
  ExpectTheLastFrameHeld();

  Publication opened = Sending(112, 3);
  // Another handle and newer frames, as after a fresh opening; the watch text then drops the time
  // of the last frame.
  opened.counters.openHandle = 0x2000;
  Look(kWatching, opened);
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Host.exe (process 316)");
  EXPECT_FALSE(view.Held());
}

TEST_F(MonitorLineView, ALineFirstSeenClosedNamesNoTimeForItsLastFrame) {
  // The view did not see this frame arrive, so it has no time to name, yet the frame is shown and
  // held like any other.
  Look(kWatching, Closed(Sending(108, 3)));
  EXPECT_EQ(view.Text(Readout::Watch), "Host.exe closed the interface");
  EXPECT_TRUE(view.Held());
  EXPECT_EQ(view.Level(0), PatternLevel(3, 0));
}

TEST_F(MonitorLineView, AProgramThatNeverSentHoldsNothing) {
  // A handle of 0 with no frame sent is a program that has not opened the interface yet; it must
  // not be reported as having closed it.
  Publication loaded = Closed(Sending(2, 3));
  loaded.counters.framesTotal = 0;
  loaded.newestFrame = VirtualInterfaceFrame{};
  Look(kWatching, loaded);
  EXPECT_EQ(view.Text(Readout::Watch), "Watching Host.exe (process 316)");
  EXPECT_FALSE(view.Held());
}

struct ViolationCase {
  const char* name;
  std::uint64_t onClosedHandle;
  std::uint64_t overlapping;
};

void PrintTo(const ViolationCase& c, std::ostream* out) { *out << c.name; }

class MonitorLineViewViolation : public MonitorLineView,
                                 public ::testing::WithParamInterface<ViolationCase> {};

TEST_P(MonitorLineViewViolation, ACountOfWhatMustNeverHappenRaisesTheAlarmOnceNotZero) {
  const ViolationCase& c = GetParam();
  Publication block = Sending(100, 3);
  block.counters.callsOnHandleNotOpen = c.onClosedHandle;
  block.counters.overlappingCalls = c.overlapping;
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::CallsOnClosedHandle), std::to_string(c.onClosedHandle));
  EXPECT_EQ(view.Text(Readout::OverlappingCalls), std::to_string(c.overlapping));
  // Each readout is judged by its own count: with 1 and 0 only the first one alarms.
  EXPECT_EQ(view.Alarming(Readout::CallsOnClosedHandle), c.onClosedHandle != 0);
  EXPECT_EQ(view.Alarming(Readout::OverlappingCalls), c.overlapping != 0);
  for (const Readout readout : {Readout::Watch, Readout::FramesTotal, Readout::Device}) {
    EXPECT_FALSE(view.Alarming(readout));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, MonitorLineViewViolation,
                         ::testing::Values(ViolationCase{"None", 0, 0},
                                           ViolationCase{"OnAClosedHandle", 1, 0},
                                           ViolationCase{"Overlapping", 0, 3},
                                           ViolationCase{"Both", 2, 5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MonitorLineView, TheRequestsOfferedFollowTheDevice) {
  Publication block = Sending(100, 3);
  Look(kWatching, block);
  Requests possible = view.Possible();
  EXPECT_TRUE(possible.unplug);
  EXPECT_FALSE(possible.plugBack);
  EXPECT_TRUE(possible.failWrites);

  block.counters.devicePresent = 0;
  // The handle from before the unplugging is still set, so the interface counts as open but stale,
  // and failing writes stays on offer.
  block.counters.openHandleUnplugged = 1;
  Look(kWatching, block);
  EXPECT_EQ(view.Text(Readout::Device), "Unplugged");
  EXPECT_EQ(view.Text(Readout::Interface), "Open, stale since unplugged");
  possible = view.Possible();
  EXPECT_FALSE(possible.unplug);
  EXPECT_TRUE(possible.plugBack);
  EXPECT_TRUE(possible.failWrites);
}

TEST_F(MonitorLineView, TheChannelReadoutFollowsTheSelectedSlot) {
  Look(kWatching, Sending(100, 3, 200));
  view.Select(99);
  EXPECT_EQ(view.Selected(), 99u);
  EXPECT_EQ(view.Text(Readout::Channel), ChannelText(99, PatternLevel(3, 99)));
  // Beyond the 200 slots of this frame but within the 512, so it can be selected and has no level.
  // The text counts from 1, hence 301.
  view.Select(300);
  EXPECT_EQ(view.Text(Readout::Channel), "Channel 301: not in the frame");
  view.Select(5000);
  EXPECT_EQ(view.Selected(), 511u) << "the last slot at most";
  // No new Select: the look alone must refresh the text. Slot 511 was missing from the frame of
  // 200 slots and now has level 252, which is 3 + 3577 wrapped at 256.
  Look(kWatching, Sending(104, 3, 512));
  EXPECT_EQ(view.Text(Readout::Channel), ChannelText(511, PatternLevel(3, 511)))
      << "the readout follows the slot's new level";
}

} // namespace
} // namespace lumivar::monitor
