#include "process_footprint.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace lumivar::footprint {
namespace {

// The handles are found by asking about each of this process's handle values, one server
// call each. The system's handle table (NtQuerySystemInformation) lists them all at once,
// but Wine 8's server crashes listing it whenever another process of the session has an
// empty handle table (it walks past the table's end), as processes have while they start and
// end: in a parallel test run, within seconds. A crashed server ends every Wine program of
// the session, and their runs look as if they had passed.
using NtStatus = LONG;
constexpr NtStatus kInvalidHandle = static_cast<NtStatus>(0xC0000008);
constexpr ULONG kObjectTypeInformation = 2;

// Wine hands out handle values 4, 8, 12, ... from the lowest free one up, so the handles sit
// at the bottom of that range, with gaps only where some have been closed. The walk stops
// after this many free values in a row: a handle above a longer gap would need that many
// more to have been open at once and then closed below it.
constexpr std::uintptr_t kHandleStep = 4;
constexpr int kFreeValuesToEnd = 256;

using QueryObject = NtStatus(WINAPI*)(HANDLE object, ULONG infoClass, PVOID buffer,
                                      ULONG length, PULONG returned);

// An object type's record starts with its name, a counted wide string.
struct CountedName {
  USHORT bytes;
  // Never read, but it puts `text` where the system writes it.
  // cppcheck-suppress unusedStructMember
  USHORT capacityBytes;
  PWSTR text;
};

QueryObject FindQueryObject() {
  const FARPROC address = GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
  if (address == nullptr) {
    throw std::runtime_error("ntdll has no NtQueryObject");
  }
  QueryObject function = nullptr;
  static_assert(sizeof function == sizeof address, "code pointers have one size here");
  std::memcpy(&function, &address, sizeof function);
  return function;
}

std::string Narrow(const wchar_t* text, int length) {
  std::string narrow(static_cast<std::size_t>(length) * 4, '\0');
  const int written = WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(),
                                          static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(std::max(written, 0)));
  return narrow;
}

// The name of the type of `handle`'s object; nothing when the value is no handle of ours.
std::optional<std::string> TypeOfHandle(HANDLE handle) {
  static const QueryObject query = FindQueryObject();
  alignas(CountedName) unsigned char record[1024] = {};
  ULONG written = 0;
  const NtStatus status = query(handle, kObjectTypeInformation, record, sizeof record, &written);
  if (status == kInvalidHandle) {
    return std::nullopt;
  }
  CountedName name{};
  std::memcpy(&name, record, sizeof name);
  if (status < 0 || name.text == nullptr || name.bytes == 0) {
    return "unnamed type"; // a handle all the same
  }
  return Narrow(name.text, static_cast<int>(name.bytes / sizeof(wchar_t)));
}

HandleCounts OwnHandlesByType() {
  HandleCounts counts;
  int freeInARow = 0;
  for (std::uintptr_t value = kHandleStep; freeInARow < kFreeValuesToEnd; value += kHandleStep) {
    const std::optional<std::string> type = TypeOfHandle(reinterpret_cast<HANDLE>(value));
    freeInARow = type ? 0 : freeInARow + 1;
    if (type) {
      ++counts[TypeName(type->data(), type->size())];
    }
  }
  return counts;
}

int OwnThreads() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("the thread list cannot be read: error " +
                             std::to_string(GetLastError()));
  }
  const DWORD self = GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int threads = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    threads += entry.th32OwnerProcessID == self ? 1 : 0;
  }
  CloseHandle(snapshot);
  return threads;
}

// Made at the first record and kept for the process's life: records may outlive any test.
HANDLE RecordHeap() {
  static const HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}

// More heaps than this would be a leak of heaps: the reading reports it rather than count
// only some of them.
constexpr std::size_t kMostHeaps = 256;

std::uint64_t BusyBytes(HANDLE heap) {
  if (HeapLock(heap) == FALSE) {
    throw std::runtime_error("a heap cannot be locked: error " + std::to_string(GetLastError()));
  }
  std::uint64_t busy = 0;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry) != FALSE) {
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
      busy += entry.cbData;
    }
  }
  const DWORD walkEnd = GetLastError();
  HeapUnlock(heap);
  if (walkEnd != ERROR_NO_MORE_ITEMS) {
    throw std::runtime_error("a heap cannot be walked: error " + std::to_string(walkEnd));
  }
  return busy;
}

// The list of heaps is kept on the stack: a list on a heap would be counted in it.
std::uint64_t HeapBytesInUse() {
  std::array<HANDLE, kMostHeaps> heaps{};
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count == 0 || count > heaps.size()) {
    throw std::runtime_error("the heaps cannot be listed: " + std::to_string(count) + " of them");
  }
  const HANDLE records = RecordHeap();
  std::uint64_t inUse = 0;
  for (DWORD i = 0; i < count; ++i) {
    inUse += heaps[i] == records ? 0 : BusyBytes(heaps[i]);
  }
  return inUse;
}

std::uint64_t ReservedBytes() {
  std::uint64_t reserved = 0;
  MEMORY_BASIC_INFORMATION region{};
  std::uintptr_t address = 0;
  while (VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) ==
         sizeof region) {
    if (region.State != MEM_FREE) {
      reserved += region.RegionSize;
    }
    const std::uintptr_t next =
        reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    if (next <= address) {
      break; // the last region ends at the top of the address space
    }
    address = next;
  }
  return reserved;
}

int CountOf(const HandleCounts& counts, const TypeName& type) {
  const auto found = counts.find(type);
  return found == counts.end() ? 0 : found->second;
}

std::uint64_t Growth(std::uint64_t before, std::uint64_t after) {
  return after > before ? after - before : 0;
}

std::int64_t Change(std::uint64_t before, std::uint64_t after) {
  return static_cast<std::int64_t>(after) - static_cast<std::int64_t>(before);
}

// Appends "what +growth (slack N)" to `past` when the growth is beyond the slack.
template <class Number>
void NotePast(std::ostringstream& past, const char* what, const char* unit,
              Number growth, Number slack) {
  if (growth <= slack) {
    return;
  }
  if (past.tellp() > 0) {
    past << ", ";
  }
  past << what << " +" << growth << unit << " (slack " << slack << unit << ')';
}

std::string InUnits(std::uint64_t bytes, double unit, const char* name) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / unit << name;
  return text.str();
}

} // namespace

void* AllocateRecord(std::size_t bytes) {
  void* const record = HeapAlloc(RecordHeap(), 0, bytes);
  if (record == nullptr) {
    throw std::bad_alloc();
  }
  return record;
}

void FreeRecord(void* record) noexcept { HeapFree(RecordHeap(), 0, record); }

Footprint Footprint::Now() {
  // Describe's first use leaves 96 bytes on the heap for good (the runtime's, at the first
  // number written with a fraction): used once before the first reading, they are in every
  // reading instead of showing as growth between the first and the next.
  static const bool describedOnce = !Describe(Footprint{}, Footprint{}).empty();
  static_cast<void>(describedOnce);
  Footprint now;
  // The heap first, before the handles' reading makes its passing allocations; the handles
  // before the threads: the thread list's snapshot is a handle too.
  now.heapBytes = HeapBytesInUse();
  now.handlesByType = OwnHandlesByType();
  now.threads = OwnThreads();
  now.reservedBytes = ReservedBytes();
  return now;
}

Footprint Footprint::Quietest(int readings) {
  Footprint quietest = Now();
  for (int reading = 1; reading < readings; ++reading) {
    Sleep(20);
    Footprint now = Now();
    if (now.heapBytes < quietest.heapBytes) {
      quietest = std::move(now);
    }
  }
  return quietest;
}

int Footprint::Handles() const {
  int handles = 0;
  for (const auto& [type, count] : handlesByType) {
    handles += count;
  }
  return handles;
}

int Footprint::HandlesOfType(const char* type) const { return CountOf(handlesByType, type); }

std::string PastSlack(const Footprint& before, const Footprint& after, const Slack& slack) {
  std::ostringstream past;
  if (after.threads != before.threads) {
    past << "threads " << std::showpos << after.threads - before.threads << std::noshowpos
         << " (slack 0)";
  }
  for (const auto& [type, count] : after.handlesByType) {
    NotePast(past, type.c_str(), "", count - CountOf(before.handlesByType, type),
             CountOf(slack.handles, type));
  }
  NotePast(past, "address space", " bytes", Growth(before.reservedBytes, after.reservedBytes),
           slack.addressSpace);
  NotePast(past, "heap", " bytes", Growth(before.heapBytes, after.heapBytes), slack.heap);
  return past.str();
}

bool WithinSlack(const Footprint& before, const Footprint& after, const Slack& slack) {
  return PastSlack(before, after, slack).empty();
}

std::string Describe(const Footprint& before, const Footprint& after) {
  std::map<std::string, std::pair<int, int>> counts;
  for (const auto& [type, count] : before.handlesByType) {
    counts[type.c_str()].first = count;
  }
  for (const auto& [type, count] : after.handlesByType) {
    counts[type.c_str()].second = count;
  }
  std::ostringstream line;
  for (const auto& [type, count] : counts) {
    line << type << ' ' << count.first << " -> " << count.second << ", ";
  }
  constexpr double kKibibyte = 1024.0;
  constexpr double kMebibyte = kKibibyte * 1024.0;
  line << "threads " << before.threads << " -> " << after.threads << ", address space "
       << InUnits(before.reservedBytes, kMebibyte, " MB") << " -> "
       << InUnits(after.reservedBytes, kMebibyte, " MB") << " (" << std::showpos
       << Change(before.reservedBytes, after.reservedBytes) / 1024 << std::noshowpos
       << " KB), heap " << InUnits(before.heapBytes, kKibibyte, " KB") << " -> "
       << InUnits(after.heapBytes, kKibibyte, " KB") << " (" << std::showpos
       << Change(before.heapBytes, after.heapBytes) << std::noshowpos << " bytes)";
  return line.str();
}

bool WaitUntilWithinSlack(const Footprint& before, const Slack& slack, Footprint& after,
                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    after = Footprint::Now();
    if (WithinSlack(before, after, slack)) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    Sleep(20);
  }
}

} // namespace lumivar::footprint
