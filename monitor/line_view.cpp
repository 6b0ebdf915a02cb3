/*
 * Turns looks at the published block into what the window draws. Observe takes a look in: a change
 * in what is watched forgets the old state, a usable copy replaces newest_ and feeds the rate, the
 * levels and the changes, and Write then rebuilds the texts from that state. Select ends in Write
 * too, so Text only hands out finished strings, while Alarming and Possible read newest_ directly.
 */
#include "line_view.h"

#include <algorithm>

namespace lumivar::monitor {
namespace {

bool Complete(const VirtualInterfaceFrame& frame) { return (frame.flags & VI_FRAME_COMPLETE) != 0; }

} // namespace

LineView::LineView() { Write(); }

void LineView::Observe(const Watched& watched, const std::optional<Publication>& copy, Moment now) {
  if (watched != watched_) {
    watched_ = watched;
    Restart();
  }
  // A block whose sequence never moved was made when the virtual interface loaded, and
  // holds nothing until the first driver call publishes.
  if (watched.watch == Watch::Watching && copy && copy->sequence != 0) {
    newest_ = copy;
    TakePace(copy->newestFrame, now);
    TakeLevels(copy->newestFrame);
    // Comes after TakeLevels, so that changes are judged on this look's levels.
    changes_.Observe(levels_, now);
  }
  // Runs without a usable copy too, since Restart may just have emptied what the texts were made
  // from.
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
  if (!newest_) {
    return {};
  }
  const bool present = newest_->counters.devicePresent != 0;
  return {present, !present, true};
}

// The selected channel is kept, so the Channel readout follows the same one in the next process.
void LineView::Restart() {
  newest_.reset();
  rate_.Restart();
  changes_.Restart();
  levels_.fill(std::nullopt);
}

// A block with no complete frame, as after a reset, begins the frames anew.
void LineView::TakePace(const VirtualInterfaceFrame& frame, Moment now) {
  if (Complete(frame)) {
    rate_.Add(now, frame);
  } else {
    rate_.Restart();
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

void LineView::Write() {
  // Everything is blanked first, so each early return below leaves the readouts it skips at
  // kNothing instead of at an old value.
  texts_.fill(kNothing);
  Write(Readout::Watch, WatchText(watched_));
  Write(Readout::Channel, ChannelText(selected_, levels_[selected_]));
  if (!newest_) {
    return;
  }
  const VirtualInterfaceCounters& counters = newest_->counters;
  WritePace();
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
