// Each of the ten entry points that take a handle, called with arguments that work on an
// open handle, for tests that go through all of them.
#ifndef VIRTUAL_INTERFACE_TESTS_ENTRY_POINT_CALLS_H
#define VIRTUAL_INTERFACE_TESTS_ENTRY_POINT_CALLS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "virtual_interface.h"

namespace virtual_interface::testing {

// Pairs an entry point with a ready-made call, so that a parameterized test can run the same
// checks on each of them. The lists are built without a device: the model and the handle are
// passed in only when the call is made, which lets test suites be registered before any fixture
// exists.
struct HandleCall {
  const char* name;
  EntryPoint entryPoint;
  std::function<d2xx::Status(VirtualInterface&, d2xx::Handle)> call;
};

// GoogleTest prints a parameter through this operator, so a failure names the entry point instead
// of dumping the object's bytes.
inline std::ostream& operator<<(std::ostream& out, const HandleCall& call) {
  return out << call.name;
}

// FT_Open is left out because it produces the handle the others need. FT_Close comes first, so a
// test that walks the list on a single handle would find it closed from the second call on.
inline std::vector<HandleCall> HandleCalls() {
  using d2xx::Handle;
  return {
      {"FT_Close", EntryPoint::FT_Close,
       [](VirtualInterface& d, Handle h) { return d.FT_Close(h); }},
      {"FT_ResetDevice", EntryPoint::FT_ResetDevice,
       [](VirtualInterface& d, Handle h) { return d.FT_ResetDevice(h); }},
      {"FT_SetBaudRate", EntryPoint::FT_SetBaudRate,
       [](VirtualInterface& d, Handle h) { return d.FT_SetBaudRate(h, 250000); }},
      {"FT_SetDataCharacteristics", EntryPoint::FT_SetDataCharacteristics,
       [](VirtualInterface& d, Handle h) {
         return d.FT_SetDataCharacteristics(h, d2xx::kBits8, d2xx::kStopBits2, d2xx::kParityNone);
       }},
      {"FT_SetFlowControl", EntryPoint::FT_SetFlowControl,
       [](VirtualInterface& d, Handle h) { return d.FT_SetFlowControl(h, d2xx::kFlowNone, 0, 0); }},
      {"FT_ClrRts", EntryPoint::FT_ClrRts,
       [](VirtualInterface& d, Handle h) { return d.FT_ClrRts(h); }},
      {"FT_Purge", EntryPoint::FT_Purge,
       [](VirtualInterface& d, Handle h) {
         return d.FT_Purge(h, d2xx::kPurgeRx | d2xx::kPurgeTx);
       }},
      {"FT_SetBreakOn", EntryPoint::FT_SetBreakOn,
       [](VirtualInterface& d, Handle h) { return d.FT_SetBreakOn(h); }},
      {"FT_SetBreakOff", EntryPoint::FT_SetBreakOff,
       [](VirtualInterface& d, Handle h) { return d.FT_SetBreakOff(h); }},
      {"FT_Write", EntryPoint::FT_Write,
       [](VirtualInterface& d, Handle h) {
         const std::uint8_t bytes[3] = {0, 1, 2};
         std::uint32_t written = 0;
         return d.FT_Write(h, bytes, 3, &written);
       }},
  };
}

// Keeps the order of the remaining calls. For tests whose expectation does not hold for one entry
// point, such as FT_Close on an unplugged device.
inline std::vector<HandleCall> HandleCallsExcept(EntryPoint left) {
  std::vector<HandleCall> calls = HandleCalls();
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [left](const HandleCall& call) { return call.entryPoint == left; }),
              calls.end());
  return calls;
}

} // namespace virtual_interface::testing

#endif
