// What every run of one of the guide's examples on the virtual interface must end with, for
// the tests that run them (watched_host.h runs them).
#ifndef LUMIVAR_TESTS_WATCHED_HOST_EXPECTATIONS_H
#define LUMIVAR_TESTS_WATCHED_HOST_EXPECTATIONS_H

#include <string>
#include <vector>

#include "watched_host.h"

namespace lumivar::tests {

// It ended by itself with exit code 0, the library's boxes of an open, then `between` (the
// setters' confirmations, say), then a close came up and were all answered, and the device
// was closed without a call out of turn.
void ExpectAnOpenAndAClose(const HostRun& run, const std::vector<std::string>& between = {});

// The last whole frame on the line before the close carries `channelOne` and `channelTwo` on
// DMX channels 1 and 2: the example gave its last levels the time to go out before it closed.
void ExpectTheLastFrameBeforeTheCloseToCarry(const HostRun& run, int channelOne, int channelTwo);

} // namespace lumivar::tests

#endif
