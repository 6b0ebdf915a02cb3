/*
 * Turns what the fakes recorded into one thread's own sequence of driver calls and boxes, and into
 * text for reports. A Strand merges the two separate lists when it is built; its readers then look
 * at the current event without moving past it. Events point into the records, which must outlive
 * the strand.
 */
#include "core_records.h"

#include <cstdio>

namespace fuzz {

Strand::Strand(const Records& records, std::thread::id thread)
    : end_(records.firstCall + records.calls.size()) {
  auto box = records.boxes.begin();
  // A box goes ahead of the first call of this thread whose number is not below the box's count: a
  // count of 5 puts it before call 5. Boxes of other threads are skipped for good.
  auto placeBoxesUpTo = [&](std::size_t callNumber) {
    for (; box != records.boxes.end(); ++box) {
      if (box->thread == thread && box->driverCallsBefore <= callNumber) {
        events_.push_back({nullptr, &*box, 0});
      } else if (box->thread == thread) {
        return;
      }
    }
  };
  for (std::size_t i = 0; i < records.calls.size(); ++i) {
    if (records.calls[i].thread != thread) {
      continue;
    }
    placeBoxesUpTo(records.firstCall + i);
    events_.push_back({&records.calls[i], nullptr, records.firstCall + i});
    ++calls_;
  }
  // Boxes shown after the thread's last call have no later call to place them.
  placeBoxesUpTo(end_);
}

const fakes::DriverCall* Strand::NextCall() const { return Done() ? nullptr : events_[at_].call; }

const fakes::ShownBox* Strand::NextBox() const { return Done() ? nullptr : events_[at_].box; }

// With only boxes left, this gives the number just past the last recorded call.
std::size_t Strand::NextCallNumber() const {
  for (std::size_t i = at_; i < events_.size(); ++i) {
    if (events_[i].call != nullptr) {
      return events_[i].number;
    }
  }
  return end_;
}

std::string Strand::Rest() const {
  std::string text;
  for (std::size_t i = at_; i < events_.size(); ++i) {
    const Event& event = events_[i];
    text +=
        "\n    " + (event.call != nullptr ? CallText(*event.call)
                                          : "box " + event.box->title + " / " + event.box->text);
  }
  return text.empty() ? " nothing" : text;
}

std::string HandleText(d2xx::Handle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%#llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
  return text;
}

std::string CallText(const fakes::DriverCall& call) {
  std::string text = call.name + "(" + HandleText(call.handle);
  for (const std::uint32_t arg : call.args) {
    text += ", " + std::to_string(arg);
  }
  return text + (call.status == d2xx::kOk ? ") ok" : ") failed " + std::to_string(call.status));
}

} // namespace fuzz
