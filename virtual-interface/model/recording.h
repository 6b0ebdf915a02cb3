// Everything the model records, in one block of plain data: the line's frames and writes,
// the line settings, the calls and the violation counts.
#ifndef VIRTUAL_INTERFACE_RECORDING_H
#define VIRTUAL_INTERFACE_RECORDING_H

#include <cstdint>

#include "call_log.h"
#include "line_recorder.h"
#include "line_settings.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

struct Recording {
  LineRecord line;
  VirtualInterfaceLineSettings settings = PowerOnLineSettings();
  CallRing calls;
  std::uint64_t callsOnHandleNotOpen = 0;
  std::uint64_t overlappingCalls = 0;
  std::uint64_t callsAfterDetach = 0;

  void Clear() {
    line.Clear();
    settings = PowerOnLineSettings();
    calls.Clear();
    callsOnHandleNotOpen = 0;
    overlappingCalls = 0;
    callsAfterDetach = 0;
  }
};

} // namespace virtual_interface

#endif
