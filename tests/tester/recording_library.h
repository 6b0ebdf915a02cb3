// Shared by the files of the recording stand-in library.
#ifndef LUMIVAR_TESTS_TESTER_RECORDING_LIBRARY_H
#define LUMIVAR_TESTS_TESTER_RECORDING_LIBRARY_H

#include <cstdint>

#include "recorded_calls.h"

// Records a call that shows a box in the real library; while the test holds such calls, runs
// the thread's messages as that box would. Gives back `argument`.
std::int32_t RecordBoxedCall(recorded::Export called, std::int32_t argument);

#endif
