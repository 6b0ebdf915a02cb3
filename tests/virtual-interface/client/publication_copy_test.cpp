// Taking a whole copy of a block that its writer may be rewriting meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "publication_copy.h"

namespace virtual_interface {
namespace {

// A block whose sequence reads come from a script (the last reading repeats, or, with
// `climbing`, keeps rising by two as under a writer that never stops), and whose copies are
// numbered in framesTotal, so that the test sees which attempt the reader kept.
class ScriptedBlock final : public PublishedBlock {
public:
  ScriptedBlock(std::vector<std::uint32_t> readings, bool climbing)
      : readings_(std::move(readings)), climbing_(climbing) {}

  std::uint32_t Sequence() const override {
    const std::size_t i = reads_++;
    if (i < readings_.size()) {
      return readings_[i];
    }
    const auto beyond = static_cast<std::uint32_t>(i - readings_.size() + 1);
    return readings_.back() + (climbing_ ? 2 * beyond : 0);
  }
  Publication Copy() const override {
    Publication copy{};
    copy.counters.framesTotal = ++copies_;
    return copy;
  }
  std::size_t Reads() const { return reads_; }

private:
  std::vector<std::uint32_t> readings_;
  bool climbing_;
  mutable std::size_t reads_ = 0;
  mutable std::uint64_t copies_ = 0;
};

struct CopyCase {
  const char* name;
  std::vector<std::uint32_t> readings;
  bool climbing;
  std::optional<std::uint64_t> keptCopy; // which copy (from 1) comes back, none if no copy
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class MonitorPublicationCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MonitorPublicationCopy, KeepsOnlyACopyFramedByOneEvenSequence) {
  const CopyCase& c = GetParam();
  const ScriptedBlock block(c.readings, c.climbing);
  const std::optional<Publication> copy = CopyWhole(block);
  ASSERT_EQ(copy.has_value(), c.keptCopy.has_value());
  if (copy) {
    EXPECT_EQ(copy->counters.framesTotal, *c.keptCopy);
  }
  // A writer that never lets go costs a bounded number of reads, never a hang.
  EXPECT_LE(block.Reads(), static_cast<std::size_t>(2 * kCopyAttempts));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, MonitorPublicationCopy,
    ::testing::Values(CopyCase{"Still", {4, 4}, false, 1},
                      CopyCase{"BusyWhenFirstRead", {5, 5, 6, 6}, false, 1},
                      CopyCase{"WroteDuringTheCopy", {4, 6, 6, 6}, false, 2},
                      CopyCase{"WroteDuringTwoCopies", {4, 6, 6, 8, 8, 8}, false, 3},
                      CopyCase{"StuckInTheMiddleOfWriting", {7}, false, std::nullopt},
                      CopyCase{"NeverStill", {4}, true, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace virtual_interface
