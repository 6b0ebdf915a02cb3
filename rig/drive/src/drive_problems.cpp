#include "drive_problems.h"

#include <cstdio>

namespace drive {
namespace {

void PrintProblem(const std::string& problem) { std::fprintf(stderr, "%s\n", problem.c_str()); }

// A plain pointer, constant-initialised: a handler set from another file's static
// initialiser is never overwritten by this one's.
ProblemHandler handler = &PrintProblem;

} // namespace

void SetProblemHandler(ProblemHandler newHandler) { handler = newHandler; }

void ReportProblem(const std::string& problem) { handler(problem); }

} // namespace drive
