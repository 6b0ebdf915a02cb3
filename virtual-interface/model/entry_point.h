// The driver entry points as a C++ enum, numbered as the control interface numbers them.
#ifndef VIRTUAL_INTERFACE_ENTRY_POINT_H
#define VIRTUAL_INTERFACE_ENTRY_POINT_H

#include <cstddef>
#include <cstdint>

#include "d2xx.h"
#include "virtual_interface_control.h"

namespace virtual_interface {

// Every name of d2xx.h's list must have its VI_ number in the control header, or this fails
// to compile.
enum class EntryPoint : std::uint32_t {
#define VI_ENTRY_POINT_ENUMERATOR(name, params) name = VI_##name,
  D2XX_ENTRY_POINTS(VI_ENTRY_POINT_ENUMERATOR)
#undef VI_ENTRY_POINT_ENUMERATOR
};

constexpr std::size_t kEntryPointCount = VI_ENTRY_POINT_COUNT;

// ...and the control header must have no more of them than d2xx.h.
// The expansions add up after a 0: 0 +1 +1 ... (in parentheses they would be calls).
#define VI_COUNT_ENTRY_POINT(name, params) +1 // NOLINT(bugprone-macro-parentheses)
static_assert(0 D2XX_ENTRY_POINTS(VI_COUNT_ENTRY_POINT) == kEntryPointCount,
              "the control header and d2xx.h list different entry points");
#undef VI_COUNT_ENTRY_POINT

constexpr std::size_t IndexOf(EntryPoint entryPoint) {
  return static_cast<std::size_t>(entryPoint);
}

} // namespace virtual_interface

#endif
