#include "driver_table.h"

#include <cstring>

namespace lumivar {
namespace {

// Converts an entry point's address to its typed pointer. Data and function pointers have the
// same size on every platform the library runs on; memcpy says so without a cast that
// -Wpedantic rejects.
template <typename Fn>
bool BindOne(void* module, EntryPointLookup lookup, const char* name, Fn& slot) {
  void* address = lookup(module, name);
  if (address == nullptr) {
    return false;
  }
  static_assert(sizeof(Fn) == sizeof(address), "entry points must fit a data pointer");
  std::memcpy(&slot, &address, sizeof slot);
  return true;
}

} // namespace

bool BindDriverTable(void* module, EntryPointLookup lookup, DriverTable& table) {
  DriverTable bound;
  bool complete = true;
#define LUMIVAR_BIND_ENTRY_POINT(name, params) \
  complete = BindOne(module, lookup, #name, bound.name) && complete;
  D2XX_ENTRY_POINTS(LUMIVAR_BIND_ENTRY_POINT)
#undef LUMIVAR_BIND_ENTRY_POINT
  if (complete) {
    table = bound;
  }
  return complete;
}

} // namespace lumivar
