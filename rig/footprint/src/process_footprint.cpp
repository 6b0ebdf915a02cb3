#include "process_footprint.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iomanip>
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
struct TypeName {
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
  alignas(TypeName) unsigned char record[1024] = {};
  ULONG written = 0;
  const NtStatus status = query(handle, kObjectTypeInformation, record, sizeof record, &written);
  if (status == kInvalidHandle) {
    return std::nullopt;
  }
  TypeName name{};
  std::memcpy(&name, record, sizeof name);
  if (status < 0 || name.text == nullptr || name.bytes == 0) {
    return "unnamed type"; // a handle all the same
  }
  return Narrow(name.text, static_cast<int>(name.bytes / sizeof(wchar_t)));
}

std::map<std::string, int> OwnHandlesByType() {
  std::map<std::string, int> counts;
  int freeInARow = 0;
  for (std::uintptr_t value = kHandleStep; freeInARow < kFreeValuesToEnd; value += kHandleStep) {
    const std::optional<std::string> type = TypeOfHandle(reinterpret_cast<HANDLE>(value));
    freeInARow = type ? 0 : freeInARow + 1;
    if (type) {
      ++counts[*type];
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

int CountOf(const Footprint& footprint, const std::string& type) {
  const auto found = footprint.handlesByType.find(type);
  return found == footprint.handlesByType.end() ? 0 : found->second;
}

int HandleGrowth(const Footprint& before, const Footprint& after) {
  int growth = 0;
  for (const auto& [type, count] : after.handlesByType) {
    growth += std::max(0, count - CountOf(before, type));
  }
  return growth;
}

std::string Mebibytes(std::uint64_t bytes) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / (1024.0 * 1024.0)
       << " MB";
  return text.str();
}

} // namespace

Footprint Footprint::Now() {
  Footprint now;
  // Handles first: the thread list's snapshot is a handle too.
  now.handlesByType = OwnHandlesByType();
  now.threads = OwnThreads();
  now.reservedBytes = ReservedBytes();
  return now;
}

int Footprint::Handles() const {
  int handles = 0;
  for (const auto& [type, count] : handlesByType) {
    handles += count;
  }
  return handles;
}

bool WithinSlack(const Footprint& before, const Footprint& after, Slack slack) {
  const std::uint64_t byteGrowth =
      after.reservedBytes > before.reservedBytes ? after.reservedBytes - before.reservedBytes : 0;
  return after.threads == before.threads && HandleGrowth(before, after) <= slack.handles &&
         byteGrowth <= slack.bytes;
}

std::string Describe(const Footprint& before, const Footprint& after) {
  std::map<std::string, std::pair<int, int>> counts;
  for (const auto& [type, count] : before.handlesByType) {
    counts[type].first = count;
  }
  for (const auto& [type, count] : after.handlesByType) {
    counts[type].second = count;
  }
  std::ostringstream line;
  for (const auto& [type, count] : counts) {
    line << type << ' ' << count.first << " -> " << count.second << ", ";
  }
  const auto kibibytes = (static_cast<std::int64_t>(after.reservedBytes) -
                          static_cast<std::int64_t>(before.reservedBytes)) /
                         1024;
  line << "threads " << before.threads << " -> " << after.threads << ", address space "
       << Mebibytes(before.reservedBytes) << " -> " << Mebibytes(after.reservedBytes) << " ("
       << std::showpos << kibibytes << std::noshowpos << " KB)";
  return line.str();
}

bool WaitUntilWithinSlack(const Footprint& before, Slack slack, Footprint& after,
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
