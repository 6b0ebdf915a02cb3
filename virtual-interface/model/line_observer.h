// Something that follows the line as the recorder sees it: breaks, and the characters that
// reach the line (not those written while it is in break). Called under the model's lock, in
// line order.
#ifndef VIRTUAL_INTERFACE_LINE_OBSERVER_H
#define VIRTUAL_INTERFACE_LINE_OBSERVER_H

#include "host.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

class LineObserver {
public:
  virtual ~LineObserver() = default;
  virtual void BreakBegins(Nanoseconds moment) = 0;
  virtual void BreakEnds(Nanoseconds moment) = 0;
  // The characters of `chunk` go out back to back from chunk.startNs, framed as `settings`
  // says (data bits, parity, stop bits).
  virtual void Carried(const VirtualInterfaceWrite& chunk,
                       const VirtualInterfaceLineSettings& settings) = 0;
};

} // namespace virtual_interface

#endif
