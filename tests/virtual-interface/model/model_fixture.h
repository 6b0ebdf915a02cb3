// A model on a FakeHost, with readers that fail the test when a record is missing.
#ifndef VIRTUAL_INTERFACE_TESTS_MODEL_FIXTURE_H
#define VIRTUAL_INTERFACE_TESTS_MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fake_hosts.h"
#include "virtual_interface.h"

namespace virtual_interface::testing {

constexpr Nanoseconds kMicrosecond = 1000;
constexpr Nanoseconds kMillisecond = 1000 * kMicrosecond;

template <typename HostType> class ModelOn : public ::testing::Test {
protected:
  VirtualInterfaceFrame Frame(std::uint64_t number) {
    VirtualInterfaceFrame frame{};
    EXPECT_TRUE(device->ReadFrame(number, frame)) << "frame " << number;
    return frame;
  }
  VirtualInterfaceCall LastCall() {
    VirtualInterfaceCall call{};
    EXPECT_TRUE(device->ReadCall(device->Counters().callsTotal - 1, call));
    return call;
  }
  VirtualInterfaceCall CallRecord(std::uint64_t number) {
    VirtualInterfaceCall call{};
    EXPECT_TRUE(device->ReadCall(number, call)) << "call " << number;
    return call;
  }
  VirtualInterfaceWrite WriteRecord(std::uint64_t number) {
    VirtualInterfaceWrite write{};
    EXPECT_TRUE(device->ReadWrite(number, write)) << "write " << number;
    return write;
  }
  d2xx::Handle Open() {
    d2xx::Handle handle = nullptr;
    EXPECT_EQ(device->FT_Open(0, &handle), d2xx::kOk);
    return handle;
  }

  HostType host;
  // On the heap: the model's rings are several megabytes.
  std::unique_ptr<VirtualInterface> device = std::make_unique<VirtualInterface>(host);
};

using ModelTest = ModelOn<FakeHost>;

// Names a parameterised test after its case's `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& testCase) const {
    return testCase.param.name;
  }
};

} // namespace virtual_interface::testing

#endif
