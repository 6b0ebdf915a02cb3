// The real FTD2XX.DLL, loaded by plain name through the client and reset for each test.
#ifndef VIRTUAL_INTERFACE_TESTS_DLL_FIXTURE_H
#define VIRTUAL_INTERFACE_TESTS_DLL_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "virtual_interface_client.h"

namespace virtual_interface::testing {

constexpr std::uint64_t kMicrosecondNs = 1000;
constexpr std::uint64_t kMillisecondNs = 1000 * kMicrosecondNs;

class DllTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(device.Reset()); }

  // The latest recorded call of `entryPoint`.
  std::optional<Call> LastCallOf(VirtualInterfaceEntryPoint entryPoint) const {
    const std::vector<Call> calls = device.Calls();
    const auto found = std::find_if(calls.rbegin(), calls.rend(), [&](const Call& call) {
      return call.entryPoint == static_cast<std::uint32_t>(entryPoint);
    });
    if (found == calls.rend()) return std::nullopt;
    return *found;
  }

  Client device;
  const DriverEntryPoints& driver = device.Driver();
};

} // namespace virtual_interface::testing

#endif
