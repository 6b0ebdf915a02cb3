// What the tester's line carries, read from the block its virtual interface publishes
// (virtual_interface_publication.h) by the reader the monitor uses too, every few
// milliseconds on a thread of its own, so that every frame is looked at while the tour goes
// on with the tester.
#ifndef LUMIVAR_TOUR_LINE_WATCH_H
#define LUMIVAR_TOUR_LINE_WATCH_H

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "publication_copy.h"

// The tester writes channels 1 to 13; every slot after them stays 0.
constexpr int kTesterChannels = 13;

struct LineSummary {
  std::uint64_t framesTotal = 0;    // frames begun, by the interface's own count
  std::uint64_t framesLookedAt = 0; // complete frames the watch copied, each once
  std::map<int, std::uint64_t> framesByStartCode;
  std::uint64_t framesNotOf512Slots = 0;
  std::uint64_t framesWithSlotsBeyondTheTesters = 0;     // a level above 0 after channel 13
  std::array<std::set<int>, kTesterChannels> levelsSeen; // channel 1 first
  std::uint64_t shortestBreakNs = 0;
  std::uint64_t shortestMarkAfterBreakNs = 0;
  std::uint64_t callsOnClosedHandle = 0;
  std::uint64_t overlappingCalls = 0;
  bool deviceOpen = false;
  std::optional<VirtualInterfaceLineSettings> line;
};

class LineWatch {
public:
  explicit LineWatch(DWORD testerProcess);
  ~LineWatch();
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

  LineSummary Summary() const;
  // Waits until a complete frame that `wanted` takes has been looked at, counting from now.
  bool WaitForFrame(const std::function<bool(const VirtualInterfaceFrame&)>& wanted,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits until a look has seen the device closed; false if none has within the time.
  bool WaitForDeviceClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // The interface's frame count over `span`, per second.
  double FramesPerSecondOver(std::chrono::milliseconds span) const;

private:
  void Watch(DWORD testerProcess);
  void Take(const virtual_interface::Publication& copy);
  void TakeFrame(const VirtualInterfaceFrame& frame);

  mutable std::mutex mutex_;
  LineSummary summary_;
  std::optional<VirtualInterfaceFrame> newestLookedAt_;
  std::atomic<bool> watching_{true};
  // Last, so that it starts once everything it uses is in place.
  std::thread thread_;
};

#endif
