#include "line_view.h"

#include <algorithm>

namespace lumivar::monitor {
namespace {

bool Complete(const VirtualInterfaceFrame& frame) { return (frame.flags & VI_FRAME_COMPLETE) != 0; }

} // namespace

LineView::LineView() { Write(); }

void LineView::Observe(const Watched& watched, const std::optional<Publication>& copy, Moment now,
                       const TimeOfDay& timeOfDay) {
  watched_ = watched;
  if (watched.watch == Watch::Watching) {
    // Another process, or a new one after the one shown ended, is watched afresh.
    if (!shown_ || *shown_ != watched || ended_) {
      Restart();
      shown_ = watched;
    }
    // A block whose sequence never moved was made when the virtual interface loaded, and
    // holds nothing until the first driver call publishes.
    if (copy && copy->sequence != 0) {
      Take(*copy, now, timeOfDay);
    }
  } else if (shown_) {
    // The watched program has ended: what it showed stays.
    ended_ = true;
  }
  Write();
}

void LineView::Select(std::size_t index) {
  selected_ = std::min(index, kSlotCount - 1);
  Write();
}

const std::string& LineView::Text(Readout readout) const {
  return texts_[static_cast<std::size_t>(readout)];
}

bool LineView::Alarming(Readout readout) const {
  if (!newest_) {
    return false;
  }
  switch (readout) {
  case Readout::CallsOnClosedHandle:
    return newest_->counters.callsOnHandleNotOpen != 0;
  case Readout::OverlappingCalls:
    return newest_->counters.overlappingCalls != 0;
  default:
    return false;
  }
}

Requests LineView::Possible() const {
  if (!newest_ || ended_) {
    return {};
  }
  const bool present = newest_->counters.devicePresent != 0;
  return {present, !present, true};
}

void LineView::Restart() {
  shown_.reset();
  ended_ = false;
  newest_.reset();
  lastFrame_.reset();
  lastFrameAt_.reset();
  countFrom_ = 0;
  rate_.Restart();
  changes_.Restart();
  levels_.fill(std::nullopt);
}

void LineView::Take(const Publication& copy, Moment now, const TimeOfDay& timeOfDay) {
  TakeFrameTime(copy, timeOfDay);
  TakePace(copy, now);
  newest_ = copy;
  TakeLevels(copy.newestFrame);
  changes_.Observe(levels_, now);
}

// The time of day of the look that first saw the newest frame. A frame the first look of a
// process finds while the interface is closed may be of any time before.
void LineView::TakeFrameTime(const Publication& copy, const TimeOfDay& timeOfDay) {
  const VirtualInterfaceFrame& frame = copy.newestFrame;
  if (!Complete(frame)) {
    return;
  }
  const bool arrived = lastFrame_ ? frame.number != lastFrame_->number ||
                                        frame.breakStartNs != lastFrame_->breakStartNs
                                  : copy.counters.openHandle != 0;
  if (arrived) {
    lastFrameAt_ = timeOfDay;
  }
  lastFrame_ = frame;
}

// The interface closed, or closed and opened again with a new handle since the last look
// (handles are never reused), parts the frames before from those after: the frame rate
// begins anew with the first frame begun after, and never takes a frame whose period runs
// across the close. A block with no complete frame, as after a reset, begins the frames anew.
void LineView::TakePace(const Publication& copy, Moment now) {
  const VirtualInterfaceCounters& counters = copy.counters;
  const bool closedSince =
      counters.openHandle == 0 || (newest_ && newest_->counters.openHandle != 0 &&
                                   counters.openHandle != newest_->counters.openHandle);
  if (closedSince) {
    rate_.Restart();
    countFrom_ = counters.framesTotal;
  } else if (counters.framesTotal < countFrom_) {
    countFrom_ = 0; // the virtual interface was reset or loaded again: a new count of frames
  }
  const VirtualInterfaceFrame& frame = copy.newestFrame;
  if (!Complete(frame)) {
    rate_.Restart();
  } else if (frame.number >= countFrom_ && (frame.flags & VI_FRAME_SPANS_CLOSE) == 0) {
    rate_.Add(now, frame);
  }
}

void LineView::TakeLevels(const VirtualInterfaceFrame& frame) {
  // A complete frame of 24 slots fills levels 0 to 23 and leaves the rest with no level, which
  // differs from level 0. An incomplete frame leaves every slot without one.
  const std::size_t inFrame =
      Complete(frame) ? std::min<std::size_t>(frame.slotCount, kSlotCount) : 0;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    levels_[i] = i < inFrame ? SlotLevel{frame.slots[i]} : std::nullopt;
  }
}

std::optional<LineEnd> LineView::End() const {
  if (ended_) {
    return LineEnd::ProgramEnded;
  }
  if (newest_ && newest_->counters.openHandle == 0 && newest_->counters.framesTotal != 0) {
    return LineEnd::InterfaceClosed;
  }
  return std::nullopt;
}

void LineView::Write() {
  texts_.fill(kNothing);
  const std::optional<LineEnd> end = End();
  Write(Readout::Watch, end ? HeldText(*shown_, *end, lastFrameAt_) : WatchText(watched_));
  Write(Readout::Channel, ChannelText(selected_, levels_[selected_]));
  if (!newest_) {
    return;
  }
  const VirtualInterfaceCounters& counters = newest_->counters;
  if (end) {
    Write(Readout::FramesPerSecond, RateText(0)); // a line that has ended carries no frames
  } else {
    WritePace();
  }
  Write(Readout::FramesTotal, CountText(counters.framesTotal));
  Write(Readout::Line, LineText(newest_->line));
  Write(Readout::Device, DeviceText(counters));
  Write(Readout::Interface, InterfaceText(counters));
  Write(Readout::CallsOnClosedHandle, CountText(counters.callsOnHandleNotOpen));
  Write(Readout::OverlappingCalls, CountText(counters.overlappingCalls));
  const VirtualInterfaceFrame& frame = newest_->newestFrame;
  if (!Complete(frame)) {
    return;
  }
  Write(Readout::SlotsPerFrame, CountText(frame.slotCount));
  if ((frame.flags & VI_FRAME_BREAK_ENDED) != 0) {
    Write(Readout::BreakLength, MicrosecondsText(frame.breakLengthNs));
  }
  // A break followed at once by the next break carried no start code.
  if ((frame.flags & VI_FRAME_HAS_START_CODE) != 0) {
    Write(Readout::StartCode, StartCodeText(frame));
    Write(Readout::MarkAfterBreak, MicrosecondsText(frame.markAfterBreakNs));
  }
}

// Both readouts from the same frames, or both telling that the line has stopped.
void LineView::WritePace() {
  const std::optional<FramePace> pace = rate_.Pace();
  if (!pace) {
    return;
  }
  Write(Readout::FramesPerSecond, RateText(pace->perSecond));
  // A stopped line has a rate of 0 and no period, so the period stays at kNothing.
  if (pace->periodNs) {
    Write(Readout::FramePeriod, MillisecondsText(*pace->periodNs));
  }
}

void LineView::Write(Readout readout, std::string text) {
  texts_[static_cast<std::size_t>(readout)] = std::move(text);
}

} // namespace lumivar::monitor
