// Notices driver calls that overlap in time. A caller of the driver must never have two
// calls in progress at once; the model's own lock would quietly serialise them, so the
// check is made at entry, on an atomic count of calls in progress, before that lock.
#ifndef VIRTUAL_INTERFACE_OVERLAP_DETECTOR_H
#define VIRTUAL_INTERFACE_OVERLAP_DETECTOR_H

#include <atomic>
#include <cstdint>

namespace virtual_interface {

class OverlapDetector {
public:
  // Marks one call as in progress for its lifetime.
  class InFlight {
  public:
    explicit InFlight(OverlapDetector& detector)
        : detector_(detector),
          overlapped_(detector.inProgress_.fetch_add(1, std::memory_order_acq_rel) != 0) {}
    ~InFlight() { detector_.inProgress_.fetch_sub(1, std::memory_order_acq_rel); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    // Whether another call was already in progress when this one entered.
    bool Overlapped() const { return overlapped_; }

  private:
    OverlapDetector& detector_;
    const bool overlapped_;
  };

private:
  std::atomic<std::uint32_t> inProgress_{0};
};

} // namespace virtual_interface

#endif
