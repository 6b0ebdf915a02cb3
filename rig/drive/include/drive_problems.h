// Where the drivers of the tester and the monitor tell of something that went wrong (a window
// that does not open, a thumb that does not move, a program that does not end). A test makes
// each one a failure of the running test; the tour prints it and ends badly.
#ifndef LUMIVAR_RIG_DRIVE_PROBLEMS_H
#define LUMIVAR_RIG_DRIVE_PROBLEMS_H

#include <string>

namespace drive {

using ProblemHandler = void (*)(const std::string& problem);

// Until a handler is set, problems go to the standard error output.
void SetProblemHandler(ProblemHandler handler);
void ReportProblem(const std::string& problem);

} // namespace drive

#endif
