// Records what the transmit line carries, breaks and bytes, and rebuilds the DMX frames
// from them as they come: a frame begins at a break, its first byte after the break is the
// start code and the bytes after that, up to the next break, are its slots.
#ifndef VIRTUAL_INTERFACE_LINE_RECORDER_H
#define VIRTUAL_INTERFACE_LINE_RECORDER_H

#include <cstdint>

#include "host.h"
#include "line_observer.h"
#include "ring.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

// The recorder's whole state, plain data.
struct LineRecord {
  Ring<VirtualInterfaceFrame, VI_FRAMES_KEPT> frames;
  Ring<VirtualInterfaceWrite, VI_WRITES_KEPT> writes;
  std::uint64_t bytesLostInBreak = 0;
  std::uint64_t bytesOutsideFrames = 0;
  bool inBreak = false;
  bool frameOpen = false; // the latest frame is still taking bytes

  void Clear();
};

class LineRecorder {
public:
  explicit LineRecorder(LineRecord& record) : record_(record) {}

  // Tells `observer` (or, with null, nobody) of everything the line carries from now on.
  void Observe(LineObserver* observer) { observer_ = observer; }

  // The line goes into break at `moment`: the frame in progress ends and a new one begins.
  // Nothing if the line already is in break.
  void BreakBegins(Nanoseconds moment);
  // The line leaves the break at `moment`; nothing if it is not in break.
  void BreakEnds(Nanoseconds moment);
  // FT_Write call `call` puts `count` bytes on the line, the first start bit at `start`.
  void Carry(std::uint64_t call, Nanoseconds start, const VirtualInterfaceLineSettings& settings,
             const std::uint8_t* bytes, std::uint32_t count);
  // The device is closed: the frame in progress, if any, goes on until the next break, which
  // only comes once it is open again, and is marked as spanning the close.
  void DeviceCloses();
  // The device powers up again: the line is out of break and the frame in progress ends
  // there, with no known period; bytes up to the next break belong to no frame.
  void PowerOn();

private:
  // Records one chunk of at most VI_WRITE_CHUNK_BYTES bytes.
  void CarryChunk(std::uint64_t call, Nanoseconds start,
                  const VirtualInterfaceLineSettings& settings, const std::uint8_t* bytes,
                  std::uint32_t count);
  void AddToFrame(VirtualInterfaceFrame& frame, const VirtualInterfaceWrite& chunk);

  LineRecord& record_;
  LineObserver* observer_ = nullptr;
};

} // namespace virtual_interface

#endif
