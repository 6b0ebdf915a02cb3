// A process of the tester or the monitor that the drivers hold: one they started, or one that
// another program started and they take over by its id.
#ifndef LUMIVAR_RIG_DRIVE_RUNNING_PROCESS_H
#define LUMIVAR_RIG_DRIVE_RUNNING_PROCESS_H

#include <windows.h>

// Process `id`, the `program` another program started, with the rights a driver needs (to
// wait for it, read its exit code, and end it if it does not end when its window is closed)
// and no thread handle; no process handle, and a problem, if no such process runs.
PROCESS_INFORMATION RunningProcess(DWORD id, const char* program);

// Closes the handles held of the process, whichever way it was come by.
void ReleaseProcess(const PROCESS_INFORMATION& process);

#endif
