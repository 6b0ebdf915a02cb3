// Linked into every test program that drives the tester or the monitor: a problem the
// drivers meet fails the test that is running, where it happens.
#include <gtest/gtest.h>

#include "drive_problems.h"

namespace {

void FailTheTest(const std::string& problem) { ADD_FAILURE() << problem; }

// Set before main runs, so before any test; drive_problems.cpp keeps its default in a
// constant-initialised pointer, which this cannot run ahead of.
const bool handlerSet = (drive::SetProblemHandler(&FailTheTest), true);

} // namespace
