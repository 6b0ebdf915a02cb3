#include "publication.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "virtual_interface_publication.h"

namespace virtual_interface::win32 {
namespace {

// Each block with the handle of its mapping, kept to give both back at an unload.
HANDLE blockMapping = nullptr;
VirtualInterfacePublication* block = nullptr;
HANDLE newestMapping = nullptr;
VirtualInterfaceNewestPublisher* newest = nullptr;
// Publishers on several threads take turns, so that the sequence tells a whole copy. A critical
// section, as the model's lock is, for the process's end (win32_host.h says why); made when
// the blocks are opened.
CRITICAL_SECTION publishing;
bool publishingMade = false;
std::uint32_t requestsTaken = 0;

// Creates the block, or opens it when another module of this DLL or a watcher holds it.
template <typename Block> Block* MapBlock(const char* name, HANDLE& mapping) {
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Block),
                               name);
  if (mapping == nullptr) {
    return nullptr;
  }
  return static_cast<Block*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Block)));
}

// The block itself is gone once the last handle and view of it, in any process, are.
void UnmapBlock(void* view, HANDLE mapping) {
  if (view != nullptr) {
    UnmapViewOfFile(view);
  }
  if (mapping != nullptr) {
    CloseHandle(mapping);
  }
}

// The newest complete frame: the newest begun one is usually still going out.
VirtualInterfaceFrame NewestCompleteFrame(VirtualInterface& model, std::uint64_t framesTotal) {
  VirtualInterfaceFrame frame{};
  for (std::uint64_t back = 1; back <= 2 && back <= framesTotal; ++back) {
    if (model.ReadFrame(framesTotal - back, frame) && (frame.flags & VI_FRAME_COMPLETE) != 0) {
      return frame;
    }
  }
  return VirtualInterfaceFrame{};
}

// Takes the next load number and names this process the newest publisher, in one step, so
// that the newest publisher always has the largest number taken, however many processes load
// the virtual interface at once.
std::uint32_t TakeNewestLoad(VirtualInterfaceNewestPublisher& newestBlock, DWORD self) {
  auto* both = reinterpret_cast<volatile LONG64*>(&newestBlock);
  for (;;) {
    // A torn read, possible on a 32-bit processor, only makes the exchange below fail.
    const auto seen = static_cast<std::uint64_t>(*both);
    const auto load = static_cast<std::uint32_t>((seen >> 32) + 1);
    const auto mine = static_cast<LONG64>((std::uint64_t{load} << 32) | self);
    if (InterlockedCompareExchange64(both, mine, static_cast<LONG64>(seen)) ==
        static_cast<LONG64>(seen)) {
      return load;
    }
  }
}

} // namespace

void OpenPublication() {
  InitializeCriticalSection(&publishing);
  publishingMade = true;
  const DWORD self = GetCurrentProcessId();
  char name[sizeof VI_PUBLICATION_PREFIX + 10]; // the prefix with its 0, a DWORD in decimal
  std::snprintf(name, sizeof name, "%s%lu", VI_PUBLICATION_PREFIX, self);
  block = MapBlock<VirtualInterfacePublication>(name, blockMapping);
  if (block != nullptr) {
    block->version = VI_PUBLICATION_VERSION;
    block->size = sizeof(VirtualInterfacePublication);
    block->processId = self;
    requestsTaken = block->requestSequence;
  }
  newest = MapBlock<VirtualInterfaceNewestPublisher>(VI_NEWEST_PUBLISHER, newestMapping);
  if (newest != nullptr) {
    const std::uint32_t load = TakeNewestLoad(*newest, self);
    if (block != nullptr) {
      block->load = load;
    }
  }
}

void ClosePublication() {
  UnmapBlock(block, blockMapping);
  UnmapBlock(newest, newestMapping);
  if (publishingMade) DeleteCriticalSection(&publishing);
  publishingMade = false;
}

void TakeRequests(VirtualInterface& model) {
  if (block == nullptr || block->requestSequence == requestsTaken) {
    return;
  }
  EnterCriticalSection(&publishing);
  const std::uint32_t sequence = block->requestSequence;
  MemoryBarrier();
  if (sequence != requestsTaken) {
    requestsTaken = sequence;
    if (block->requestKind == VI_REQUEST_DEVICE_PRESENT) {
      model.SetDevicePresent(block->requestValue != 0);
    } else if (block->requestKind == VI_REQUEST_FAIL_WRITES) {
      model.FailNext(EntryPoint::FT_Write, block->requestValue, d2xx::kIoError);
    }
  }
  LeaveCriticalSection(&publishing);
}

void Publish(VirtualInterface& model) {
  if (block == nullptr) {
    return;
  }
  const VirtualInterfaceCounters counters = model.Counters();
  const VirtualInterfaceLineSettings line = model.LineSettings();
  const VirtualInterfaceFrame frame = NewestCompleteFrame(model, counters.framesTotal);
  EnterCriticalSection(&publishing);
  InterlockedIncrement(reinterpret_cast<volatile LONG*>(&block->sequence));
  block->publishedNs = model.ClockNow();
  block->counters = counters;
  block->line = line;
  block->newestFrame = frame;
  InterlockedIncrement(reinterpret_cast<volatile LONG*>(&block->sequence));
  LeaveCriticalSection(&publishing);
}

} // namespace virtual_interface::win32
