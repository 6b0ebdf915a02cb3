// Measures the real Lumivar.dll on the virtual interface and prints what it finds; it asserts
// nothing. Run it with scripts/bench.sh.
//
//  (a) the library's own share of a frame, at DmxRate 0, 1, 5, 30 and 1000: the frame period
//      over the time of the four driver calls plus the pause; and how late the pause ends,
//      beside how late the platform's bare wait of the same length ends on the path the
//      library is on in that run (bare_wait.h), and the difference, at the median and at the
//      worst: what the library adds; then the bare wait on the other path. The pause's
//      lateness is on the virtual interface's line clock, from the slot write's return to the
//      next break's entry, less DmxRate; the bare wait's on the same counter
//      (QueryPerformanceCounter), from just before it is armed or begun to just after it
//      returns, less its length. So what the library adds is its own code around the wait,
//      with the few microseconds of the virtual interface's own between its return and entry
//      records (at DmxRate 0, with no pause, that is the whole of the figure: some 2 us).
//      Right after each rate's frames the library is closed, and as many bare waits as there
//      were pauses are taken on each path, on a thread of the sender's priority, each after a
//      frame's time of sleep as the sender's pause is: under the same load as the pauses, the
//      bench's other threads, and neither disturbing the other. (Taken while the
//      library sent, back to back, they did: under Wine each wait's lateness depends on the
//      other threads' waits, and the pauses ended up to 0.5 ms later than the bare waits at
//      5 ms, with no library code to account for it.) Under Wine a pause and a bare wait both
//      end anywhere from 0.05 to 1 ms late, and where in that range shifts with the timing of
//      the waiting thread's cycle, so the difference of two medians is itself uncertain by
//      some 0.15 ms (0.3 ms more spent by the sender after its wait showed as 0.3 ms at
//      DmxRate 1, as 0 to 0.27 ms at the longer pauses), that of two worsts (one sample
//      each) by more;
//  (b) how long UpdateDmx takes while the sender is in the middle of its slot write;
//  (c) how long CloseDmx takes to stop a sender that is in a 1000 ms pause, and one that is
//      in the middle of a write, up to its own FT_Close;
//  (d) the sender's CPU time per second of sending, at DmxRate 1 and 30.
//
// A run takes about a minute and a half: (a) 20 s of the library's frames (8 of them with 1 s
// pauses) and 36 s of bare waits (16 s of them at 1000 ms), (b) under a second, (c) 12 s,
// (d) 20 s.
//
// It loads the Lumivar.dll beside it, or the one whose path is its argument. With
// --timed-wait it answers the library's call for a high-resolution timer as a system before
// Windows 10 1803 does, so that the sender pauses in its timed wait instead; the bench's own
// bare waits still get the timer.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bare_wait.h"
#include "bench_figures.h"
#include "box_robot.h"
#include "lumivar.h"
#include "module_tables.h"
#include "virtual_interface_client.h"

namespace {

using lumivar::boxrobot::Answer;
using lumivar::boxrobot::BoxRobot;
using bench::BareWaits;
using bench::Median;
using bench::MicrosBetween;
using bench::OtherPath;
using bench::PathName;
using bench::PausePath;
using bench::Percentile;
using bench::TakeBareWaits;
using virtual_interface::Call;

template <typename Fn> void Bind(HMODULE module, const char* name, Fn& slot) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    std::fprintf(stderr, "Lumivar.dll lacks %s\n", name);
    std::exit(1); // NOLINT(concurrency-mt-unsafe): binding is done before any thread starts
  }
  std::memcpy(&slot, &address, sizeof slot);
}

struct Library {
  decltype(&::Lumivar) Lumivar = nullptr;
  decltype(&::CloseDmx) CloseDmx = nullptr;
  decltype(&::UpdateDmx) UpdateDmx = nullptr;
  decltype(&::SetDmxRate) SetDmxRate = nullptr;
};

HANDLE WINAPI RefuseTheHighResolutionTimer(LPSECURITY_ATTRIBUTES /*attributes*/, LPCWSTR /*name*/,
                                           DWORD /*flags*/, DWORD /*access*/) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

void RefuseTheLibraryTheHighResolutionTimer(HMODULE module) {
  const auto refuse = &RefuseTheHighResolutionTimer;
  void* replacement = nullptr;
  std::memcpy(&replacement, &refuse, sizeof replacement);
  if (ReplaceImport(module, "KERNEL32.dll", "CreateWaitableTimerExW", replacement) == nullptr) {
    std::fprintf(stderr, "Lumivar.dll imports no CreateWaitableTimerExW\n");
    std::exit(1); // NOLINT(concurrency-mt-unsafe): done before any thread starts
  }
}

// The sender's calls from record `from` on, in frames of four: break on, break off, start
// code write, slot write.
std::vector<std::vector<Call>> SenderFrames(const virtual_interface::Client& device,
                                            std::uint64_t from) {
  std::vector<std::vector<Call>> frames;
  for (const Call& call : device.Calls()) {
    if (call.number < from) {
      continue;
    }
    if (call.entryPoint == VI_FT_SetBreakOn) {
      frames.emplace_back();
    }
    if (!frames.empty()) {
      frames.back().push_back(call);
    }
  }
  if (!frames.empty()) {
    frames.pop_back(); // may be unfinished
  }
  return frames;
}

// A series of latenesses in milliseconds: its median and its worst.
struct Lateness {
  double medianMs;
  double worstMs;
};

Lateness LatenessOf(const std::vector<double>& latenessUs) {
  return {Median(latenessUs) / 1e3, Percentile(latenessUs, 1.0) / 1e3};
}

// As many bare waits of DmxRate `rate` on each path as there were pauses in `pauseLateUs`,
// with the library closed, so that only the bare waits stand in for its sender; then the
// pause's lateness beside the bare wait's on the library's path (`path`), and what the library
// adds; then the other path's bare wait.
void MeasureBareWaitsBesidePauses(std::int32_t rate, const std::vector<double>& pauseLateUs,
                                  PausePath path, int senderPriority) {
  const auto length = static_cast<std::uint32_t>(rate);
  const std::size_t pauses = pauseLateUs.size();
  const BareWaits samePath = TakeBareWaits(path, length, pauses, senderPriority);
  const BareWaits otherPath = TakeBareWaits(OtherPath(path), length, pauses, senderPriority);
  const Lateness pause = LatenessOf(pauseLateUs);
  const Lateness bare = LatenessOf(samePath.latenessUs);
  std::printf("    pause ends late median %.3f ms, worst %.3f ms; the platform's bare wait %s: "
              "median %.3f ms, worst %.3f ms; the library adds %.3f ms at the median, %.3f ms "
              "at the worst\n",
              pause.medianMs, pause.worstMs, PathName(path), bare.medianMs, bare.worstMs,
              pause.medianMs - bare.medianMs, pause.worstMs - bare.worstMs);
  const Lateness other = LatenessOf(otherPath.latenessUs);
  std::printf("    the other path's bare wait, %s: median %.3f ms, worst %.3f ms (bare waits "
              "taken: %zu and %zu, at thread priorities %d and %d)\n",
              PathName(OtherPath(path)), other.medianMs, other.worstMs,
              samePath.latenessUs.size(), otherPath.latenessUs.size(), samePath.threadPriority,
              otherPath.threadPriority);
}

// `frames` frames at DmxRate `rate`, the library pausing on `path`, then as many bare waits of
// that length on each path, at the sender's thread priority `senderPriority`. The library is
// open again at the end.
void MeasureOverhead(Library& lib, const virtual_interface::Client& device, std::int32_t rate,
                     std::uint32_t frames, PausePath path, int senderPriority) {
  lib.SetDmxRate(rate);
  const std::uint64_t from = device.ReadCounters().callsTotal;
  device.WaitForFrames(device.ReadCounters().framesTotal + frames + 1, std::chrono::minutes(2));
  const auto sent = SenderFrames(device, from);
  std::vector<double> ratios;
  std::vector<double> betweenCallsUs; // the sender's own time between the calls of a frame
  std::vector<double> pauseLateUs;    // how much later than DmxRate the next break began
  for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
    const std::vector<Call>& calls = sent[i];
    if (calls.size() != 4) {
      continue;
    }
    // The calls as long as they really kept the sender, up to their return to it.
    double busyNs = 1e6 * rate;
    double betweenNs = 0;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      busyNs += static_cast<double>(calls[k].returnNs - calls[k].entryNs);
      if (k + 1 < calls.size()) {
        betweenNs += static_cast<double>(calls[k + 1].entryNs - calls[k].returnNs);
      }
    }
    const std::uint64_t nextBreak = sent[i + 1][0].entryNs;
    ratios.push_back(static_cast<double>(nextBreak - calls[0].entryNs) / busyNs);
    betweenCallsUs.push_back(betweenNs / 1e3);
    pauseLateUs.push_back(static_cast<double>(nextBreak - calls[3].returnNs) / 1e3 - 1e3 * rate);
  }
  std::printf("(a) DmxRate %4d, %3zu frames: period / (driver calls + pause) median %.4f, worst "
              "%.4f; sender's own time between the calls of a frame median %.1f us\n",
              rate, ratios.size(), Median(ratios), Percentile(ratios, 1.0),
              Median(betweenCallsUs));
  if (rate == 0) {
    const Lateness turnaround = LatenessOf(pauseLateUs);
    std::printf("    no pause: from the slot write's return to the next break median %.3f ms, "
                "worst %.3f ms\n",
                turnaround.medianMs, turnaround.worstMs);
    return;
  }
  lib.CloseDmx();
  MeasureBareWaitsBesidePauses(rate, pauseLateUs, path, senderPriority);
  lib.Lumivar();
}

// The library's sender thread: the one that made the newest driver call, while it sends.
DWORD SenderThreadId(const virtual_interface::Client& device) {
  return device.ReadCall(device.ReadCounters().callsTotal - 1)->threadId;
}

int SenderPriority(const virtual_interface::Client& device) {
  HANDLE sender = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, SenderThreadId(device));
  const int priority = GetThreadPriority(sender);
  CloseHandle(sender);
  return priority;
}

void MeasureUpdateLatency(Library& lib) {
  lib.SetDmxRate(0); // the sender is in its slot write nearly all the time
  std::uint8_t frame[512] = {};
  std::vector<double> micros;
  for (int i = 0; i < 20000; ++i) {
    frame[0] = static_cast<std::uint8_t>(i);
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    QueryPerformanceCounter(&before);
    lib.UpdateDmx(frame);
    QueryPerformanceCounter(&after);
    micros.push_back(MicrosBetween(before, after));
    if (i % 100 == 0) {
      Sleep(1); // spread the calls over many frames
    }
  }
  std::printf("(b) UpdateDmx while sending, %zu calls: median %.2f us, p99 %.2f us, worst "
              "%.2f us\n",
              micros.size(), Median(micros), Percentile(micros, 0.99), Percentile(micros, 1.0));
}

// From just before CloseDmx to its FT_Close, on the line clock.
double MeasureStop(Library& lib, virtual_interface::Client& device, std::int32_t rate,
                   DWORD settleMillis) {
  lib.SetDmxRate(rate);
  device.WaitForFrames(device.ReadCounters().framesTotal + 2, std::chrono::seconds(30));
  Sleep(settleMillis);
  const std::uint64_t before = device.NowNs();
  lib.CloseDmx();
  const std::vector<Call> calls = device.Calls();
  const auto close = std::find_if(calls.rbegin(), calls.rend(),
                                  [](const Call& c) { return c.entryPoint == VI_FT_Close; });
  return static_cast<double>(close->entryNs - before) / 1e6;
}

void MeasureSenderCpu(Library& lib, const virtual_interface::Client& device, std::int32_t rate) {
  lib.SetDmxRate(rate);
  device.WaitForFrames(device.ReadCounters().framesTotal + 2, std::chrono::seconds(30));
  HANDLE sender = OpenThread(THREAD_QUERY_INFORMATION, FALSE, SenderThreadId(device));
  const double before = bench::ProcessorSeconds(sender);
  const DWORD startTicks = GetTickCount();
  Sleep(10000); // Wine counts a thread's time in 10 ms steps (Windows in clock ticks): 0.1 %
  const double seconds = (GetTickCount() - startTicks) / 1000.0;
  const double used = bench::ProcessorSeconds(sender) - before;
  CloseHandle(sender);
  std::printf("(d) sender CPU time at DmxRate %d: %.3f s over %.1f s = %.2f %% of a core\n", rate,
              used, seconds, 100.0 * used / seconds);
}

} // namespace

int main(int argc, char** argv) {
  const bool timedWait = argc > 1 && std::strcmp(argv[1], "--timed-wait") == 0;
  const int pathArgument = timedWait ? 2 : 1;
  const char* libraryPath = argc > pathArgument ? argv[pathArgument] : "Lumivar.dll";
  BoxRobot robot({}, Answer::Ok);
  virtual_interface::Client device;
  device.Reset();
  HMODULE module = LoadLibraryA(libraryPath);
  if (module == nullptr) {
    std::fprintf(stderr, "%s does not load\n", libraryPath);
    return 1;
  }
  if (timedWait) {
    RefuseTheLibraryTheHighResolutionTimer(module);
  }
  Library lib;
  Bind(module, "Lumivar", lib.Lumivar);
  Bind(module, "CloseDmx", lib.CloseDmx);
  Bind(module, "UpdateDmx", lib.UpdateDmx);
  Bind(module, "SetDmxRate", lib.SetDmxRate);

  lib.Lumivar();
  device.WaitForFrames(1, std::chrono::seconds(30));
  const PausePath path = timedWait ? PausePath::kTimedWait : PausePath::kHighResolutionTimer;
  const int senderPriority = SenderPriority(device);
  std::printf("%s, pausing %s; its sender at thread priority %d\n", libraryPath, PathName(path),
              senderPriority);
  // Enough frames for a few seconds at each rate; a slot write alone is 22.53 ms.
  const struct {
    std::int32_t rate;
    std::uint32_t frames;
  } rates[] = {{0, 40}, {1, 200}, {5, 100}, {30, 40}, {1000, 8}};
  for (const auto& [rate, frames] : rates) {
    MeasureOverhead(lib, device, rate, frames, path, senderPriority);
  }
  MeasureUpdateLatency(lib);
  MeasureSenderCpu(lib, device, 1);
  MeasureSenderCpu(lib, device, 30);
  // Five stops of each kind: one stop is one sample of the system's scheduling.
  std::vector<double> inPause;
  std::vector<double> inWrite;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) {
      lib.Lumivar();
    }
    inPause.push_back(MeasureStop(lib, device, 1000, 100));
    lib.Lumivar();
    inWrite.push_back(MeasureStop(lib, device, 0, 5));
  }
  std::printf("(c) CloseDmx to its FT_Close, 5 stops each: sender in a 1000 ms pause median "
              "%.2f ms, worst %.2f ms; sender mid-write median %.2f ms, worst %.2f ms (one slot "
              "write is 22.53 ms)\n",
              Median(inPause), Percentile(inPause, 1.0), Median(inWrite),
              Percentile(inWrite, 1.0));
  FreeLibrary(module);
  return 0;
}
