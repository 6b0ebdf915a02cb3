/*
 * Turns breaks and written bytes into frames and write chunks, using two flags: inBreak and
 * frameOpen. A break closes the open frame and appends a new one, and bytes then go to the latest
 * frame, are counted as lost during a break, or are counted as outside any frame. Moments must
 * arrive in line order, because periods and lengths are unsigned differences.
 */
#include "line_recorder.h"

#include <algorithm>

#include "line_settings.h"

namespace virtual_interface {

void LineRecord::Clear() {
  frames.Clear();
  writes.Clear();
  bytesLostInBreak = 0;
  bytesOutsideFrames = 0;
  inBreak = false;
  frameOpen = false;
}

void LineRecorder::BreakBegins(Nanoseconds moment) {
  if (record_.inBreak) return;
  record_.inBreak = true;
  if (record_.frameOpen) {
    // An open frame is the latest one in the ring, so it must be completed before Append adds its
    // successor.
    VirtualInterfaceFrame& previous = *record_.frames.Latest();
    previous.periodNs = moment - previous.breakStartNs;
    previous.flags |= VI_FRAME_COMPLETE;
  }
  record_.frames.Append().breakStartNs = moment;
  record_.frameOpen = true;
  if (observer_ != nullptr) observer_->BreakBegins(moment);
}

void LineRecorder::BreakEnds(Nanoseconds moment) {
  if (!record_.inBreak) return;
  record_.inBreak = false;
  // The line only goes into break in BreakBegins, which opens the frame.
  VirtualInterfaceFrame& frame = *record_.frames.Latest();
  frame.breakLengthNs = moment - frame.breakStartNs;
  frame.flags |= VI_FRAME_BREAK_ENDED;
  if (observer_ != nullptr) observer_->BreakEnds(moment);
}

void LineRecorder::DeviceCloses() {
  if (record_.frameOpen) record_.frames.Latest()->flags |= VI_FRAME_SPANS_CLOSE;
}

void LineRecorder::PowerOn() {
  record_.inBreak = false;
  record_.frameOpen = false;
}

void LineRecorder::Carry(std::uint64_t call, Nanoseconds start,
                         const VirtualInterfaceLineSettings& settings, const std::uint8_t* bytes,
                         std::uint32_t count) {
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t piece = std::min<std::uint32_t>(count - done, VI_WRITE_CHUNK_BYTES);
    // Each piece is timed from the start of the write: if a chunk held 64 bytes, 100 bytes would
    // split into 64 and 36, the second starting 64 characters in.
    CarryChunk(call, start + LineTimeOf(settings, done), settings, bytes + done, piece);
    done += piece;
  }
}

void LineRecorder::CarryChunk(std::uint64_t call, Nanoseconds start,
                              const VirtualInterfaceLineSettings& settings,
                              const std::uint8_t* bytes, std::uint32_t count) {
  VirtualInterfaceWrite& chunk = record_.writes.Append();
  chunk.call = call;
  chunk.startNs = start;
  chunk.baudRate = settings.baudRate;
  chunk.bitsPerCharacter = settings.bitsPerCharacter;
  chunk.byteCount = count;
  std::copy(bytes, bytes + count, chunk.bytes);

  // Bytes outside a frame still reach the observer; only those lost in a break do not.
  if (!record_.inBreak && observer_ != nullptr) observer_->Carried(chunk, settings);
  if (record_.inBreak) {
    chunk.flags |= VI_WRITE_LOST_IN_BREAK;
    record_.bytesLostInBreak += count;
  } else if (!record_.frameOpen) {
    chunk.flags |= VI_WRITE_OUTSIDE_FRAMES;
    record_.bytesOutsideFrames += count;
  } else {
    AddToFrame(*record_.frames.Latest(), chunk);
  }
}

void LineRecorder::AddToFrame(VirtualInterfaceFrame& frame, const VirtualInterfaceWrite& chunk) {
  std::uint32_t next = 0;
  if ((frame.flags & VI_FRAME_HAS_START_CODE) == 0) {
    // The line left the break before this chunk, or it would have been lost in it.
    frame.startCode = chunk.bytes[next++];
    // A break from 1000 lasting 200 and a chunk at 1250 give a mark of 50.
    frame.markAfterBreakNs = chunk.startNs - (frame.breakStartNs + frame.breakLengthNs);
    frame.flags |= VI_FRAME_HAS_START_CODE;
  }
  for (; next < chunk.byteCount; ++next) {
    // slotCount keeps counting past the array, so it may exceed VI_SLOTS_KEPT and must be capped
    // before indexing slots.
    if (frame.slotCount < VI_SLOTS_KEPT) frame.slots[frame.slotCount] = chunk.bytes[next];
    ++frame.slotCount;
  }
}

} // namespace virtual_interface
