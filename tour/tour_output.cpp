/*
 * Writes to standard output and keeps one fault count for the whole process.
 */
#include "tour_output.h"

#include <cstdio>

namespace {
int faults = 0;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void NoteFault(const std::string& fault) {
  ++faults;
  Say("  !! " + fault);
}

int FaultCount() { return faults; }
