// The fixed-size rings that keep the latest records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model_fixture.h"
#include "ring.h"

namespace virtual_interface::testing {
namespace {

// Checks the ring on its own with small capacities, then the model's frame, write and call rings
// through driver calls. A ring numbers its records from zero and keeps the latest ones up to its
// capacity, so a lookup by number fails both for records already overwritten and for those not yet
// appended. The parameterised test runs one body for the three model rings, and each case supplies
// how to add a record, count the total and read one back.
struct Numbered {
  std::uint64_t number;
  int value;
};

TEST(VirtualInterfaceModelRing, KeepsTheLatestCapacityRecordsByNumber) {
  Ring<Numbered, 4> ring;
  // Six records go into four places, so numbers 0 and 1 are overwritten and 2 to 5 remain. Only
  // the value is set here; the ring assigns the number itself.
  for (int i = 0; i < 6; ++i) ring.Append().value = i;

  EXPECT_EQ(ring.total, 6u);
  EXPECT_EQ(ring.Find(0), nullptr);
  EXPECT_EQ(ring.Find(1), nullptr);
  for (std::uint64_t number = 2; number < 6; ++number) {
    ASSERT_NE(ring.Find(number), nullptr) << number;
    EXPECT_EQ(ring.Find(number)->number, number);
    EXPECT_EQ(ring.Find(number)->value, static_cast<int>(number));
  }
  EXPECT_EQ(ring.Find(6), nullptr) << "not appended yet";
  EXPECT_EQ(ring.Latest()->value, 5);
}

TEST(VirtualInterfaceModelRing, AppendedRecordStartsZeroed) {
  Ring<Numbered, 2> ring;
  ring.Append().value = 1;
  ring.Append().value = 2;
  // The third append takes the place of the first record, whose value was 1.
  EXPECT_EQ(ring.Append().value, 0) << "the overwritten record's value is gone";
}

// Each ring of the model, filled past its capacity through the driver calls.
struct ModelRingCase {
  const char* name;
  std::uint64_t capacity;
  // Must add exactly one record to the ring under test, since the test computes the expected total
  // from the number of times it runs.
  std::function<void(VirtualInterface&, d2xx::Handle)> addOne;
  std::function<std::uint64_t(const VirtualInterfaceCounters&)> total;
  std::function<bool(VirtualInterface&, std::uint64_t)> read;
};

// Found by GoogleTest when it prints a parameter, so that a failure shows the case's name.
void PrintTo(const ModelRingCase& c, std::ostream* out) { *out << c.name; }

class Rings : public ModelTest, public ::testing::WithParamInterface<ModelRingCase> {};

TEST_P(Rings, KeepTheLatestRecords) {
  const ModelRingCase& ring = GetParam();
  const d2xx::Handle handle = Open();
  // The open is itself a recorded call, so the call ring starts at 1 and the other two at 0.
  const std::uint64_t before = ring.total(device->Counters());
  const std::uint64_t added = ring.capacity + 3;
  for (std::uint64_t i = 0; i < added; ++i) ring.addOne(*device, handle);

  const std::uint64_t total = ring.total(device->Counters());
  EXPECT_EQ(total, before + added);
  // The oldest number kept is the total minus the capacity. For frames the total is the capacity
  // plus 3, so number 2 is gone and 3 is the oldest left.
  EXPECT_FALSE(ring.read(*device, total - ring.capacity - 1));
  EXPECT_TRUE(ring.read(*device, total - ring.capacity));
  EXPECT_TRUE(ring.read(*device, total - 1));
}

INSTANTIATE_TEST_SUITE_P(
    VirtualInterfaceModel, Rings,
    ::testing::Values(ModelRingCase{"Frames", VI_FRAMES_KEPT,
                                    [](VirtualInterface& device, d2xx::Handle handle) {
                                      // The break has to be ended each time, because a repeated
                                      // break-on inside a break starts no new frame.
                                      device.FT_SetBreakOn(handle);
                                      device.FT_SetBreakOff(handle);
                                    },
                                    [](const VirtualInterfaceCounters& c) { return c.framesTotal; },
                                    [](VirtualInterface& device, std::uint64_t number) {
                                      VirtualInterfaceFrame frame{};
                                      return device.ReadFrame(number, frame) &&
                                             frame.number == number;
                                    }},
                      ModelRingCase{"Writes", VI_WRITES_KEPT,
                                    [](VirtualInterface& device, d2xx::Handle handle) {
                                      // A single byte fits in one chunk, so each call leaves one
                                      // write record.
                                      const std::uint8_t byte = 0;
                                      std::uint32_t written = 0;
                                      device.FT_Write(handle, &byte, 1, &written);
                                    },
                                    [](const VirtualInterfaceCounters& c) { return c.writesTotal; },
                                    [](VirtualInterface& device, std::uint64_t number) {
                                      VirtualInterfaceWrite write{};
                                      return device.ReadWrite(number, write) &&
                                             write.number == number;
                                    }},
                      ModelRingCase{"Calls", VI_CALLS_KEPT,
                                    [](VirtualInterface& device, d2xx::Handle handle) {
                                      device.FT_ClrRts(handle);
                                    },
                                    [](const VirtualInterfaceCounters& c) { return c.callsTotal; },
                                    [](VirtualInterface& device, std::uint64_t number) {
                                      VirtualInterfaceCall call{};
                                      return device.ReadCall(number, call) && call.number == number;
                                    }}),
    CaseName());

} // namespace
} // namespace virtual_interface::testing
