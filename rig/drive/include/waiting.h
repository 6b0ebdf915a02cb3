// Waiting for the effect of a message posted to another process.
#ifndef LUMIVAR_RIG_DRIVE_WAITING_H
#define LUMIVAR_RIG_DRIVE_WAITING_H

#include <chrono>
#include <functional>

// Checks `done` every few milliseconds until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

#endif
