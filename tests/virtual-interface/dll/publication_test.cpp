// The virtual interface as another process sees it: the published block of this process,
// read by its name, and requests written into it.
#include <windows.h>

#include <string>

#include "dll_fixture.h"
#include "dmx_sender.h"
#include "virtual_interface_publication.h"

namespace virtual_interface::testing {
namespace {

// Maps a block by name, as a watcher in another process does.
template <typename Block> Block* OpenBlock(const std::string& name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  if (mapping == nullptr) {
    return nullptr;
  }
  return static_cast<Block*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Block)));
}

VirtualInterfacePublication Copy(const VirtualInterfacePublication& block) {
  for (;;) {
    const std::uint32_t before = block.sequence;
    MemoryBarrier();
    VirtualInterfacePublication copy = const_cast<const VirtualInterfacePublication&>(block);
    MemoryBarrier();
    // The sequence is read again after the barrier: the writer may have moved it meanwhile.
    // cppcheck-suppress knownConditionTrueFalse
    if (before % 2 == 0 && block.sequence == before) {
      return copy;
    }
  }
}

void Request(VirtualInterfacePublication& block, std::uint32_t kind, std::uint32_t value) {
  block.requestKind = kind;
  block.requestValue = value;
  MemoryBarrier();
  InterlockedIncrement(reinterpret_cast<volatile LONG*>(&block.requestSequence));
}

class VirtualInterfaceDllPublication : public DllTest {
protected:
  void SetUp() override {
    DllTest::SetUp();
    block = OpenBlock<VirtualInterfacePublication>(VI_PUBLICATION_PREFIX +
                                                   std::to_string(GetCurrentProcessId()));
    ASSERT_NE(block, nullptr);
  }
  VirtualInterfacePublication* block = nullptr;
};

TEST_F(VirtualInterfaceDllPublication, ShowsTheNewestCompleteFrameAndTheCounters) {
  // Other test processes load the virtual interface too: the newest publisher is some one.
  const auto* newest = OpenBlock<VirtualInterfaceNewestPublisher>(VI_NEWEST_PUBLISHER);
  ASSERT_NE(newest, nullptr);
  EXPECT_NE(newest->processId, 0u);

  const d2xx::Handle handle = OpenForDmx(driver);
  SendFrame(driver, handle, 0, SlotPattern(3));
  SendFrame(driver, handle, 0, SlotPattern(9));
  SendFrame(driver, handle, 0, SlotPattern(27)); // begins a third, so the second is complete
  const VirtualInterfacePublication seen = Copy(*block);
  EXPECT_EQ(seen.version, VI_PUBLICATION_VERSION);
  EXPECT_EQ(seen.counters.framesTotal, 3u);
  EXPECT_EQ(seen.counters.openHandle, reinterpret_cast<std::uintptr_t>(handle));
  EXPECT_EQ(seen.line.baudRate, kDmxBaudRate);
  EXPECT_NE(seen.newestFrame.flags & VI_FRAME_COMPLETE, 0u);
  EXPECT_EQ(seen.newestFrame.number, 1u);
  EXPECT_EQ(seen.newestFrame.slots[1], SlotPattern(9)[1]);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
}

TEST_F(VirtualInterfaceDllPublication, CarriesOutAWatchersRequestsAtTheNextCall) {
  const d2xx::Handle handle = OpenForDmx(driver);
  const std::uint8_t byte = 0;
  std::uint32_t written = 0;
  Request(*block, VI_REQUEST_FAIL_WRITES, 2);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kOk);

  Request(*block, VI_REQUEST_DEVICE_PRESENT, 0);
  EXPECT_EQ(driver.FT_Write(handle, &byte, 1, &written), d2xx::kIoError) << "unplugged";
  EXPECT_EQ(Copy(*block).counters.devicePresent, 0u);
  Request(*block, VI_REQUEST_DEVICE_PRESENT, 1);
  EXPECT_EQ(driver.FT_Close(handle), d2xx::kOk);
  EXPECT_EQ(Copy(*block).counters.devicePresent, 1u);
}

} // namespace
} // namespace virtual_interface::testing
