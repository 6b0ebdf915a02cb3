// LumivarTour.exe of a try folder started from a test as a person or a script starts it, and
// the tester and the monitor it starts.
#ifndef LUMIVAR_TESTS_TOUR_TOUR_RUN_H
#define LUMIVAR_TESTS_TOUR_TOUR_RUN_H

#include <windows.h>

#include <string>

class TourRun {
public:
  enum class Start {
    // Its standard output and error going to a file of its own, as a script sends them.
    ByAScript,
    // With no standard handles, from this program as from one with no console of its own.
    AsADoubleClick,
    // With no standard handles and not sharing this program's console, as a command prompt
    // starts a program of the Windows subsystem on Windows; Wine would let it share the
    // console, as it does a console program, unless it is started detached from it.
    FromACommandPrompt,
  };

  // The tour at `program` with `arguments`.
  TourRun(const std::string& program, const std::string& arguments, Start start);
  // Ends the tour if it runs on, so that a failed test leaves nothing behind.
  ~TourRun();
  TourRun(const TourRun&) = delete;
  TourRun& operator=(const TourRun&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return process_.dwProcessId; }
  // The process of `program` (a file name) that the tour started, once it runs; 0 if none
  // does within the time.
  DWORD WaitForChild(const std::string& program) const;
  // Waits until the tour ends; its exit code, or STILL_ACTIVE if it does not.
  DWORD WaitForExitCode() const;
  // What it wrote so far into the file its output goes to.
  std::string Said() const;

private:
  char outputPath_[MAX_PATH] = {};
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

#endif
