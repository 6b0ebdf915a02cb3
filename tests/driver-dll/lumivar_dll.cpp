#include "lumivar_dll.h"

#include <tlhelp32.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

template <typename Fn> void Bind(HMODULE module, const char* name, Fn& slot) {
  FARPROC address = GetProcAddress(module, name);
  ASSERT_NE(address, nullptr) << name << " is not exported under its plain name";
  std::memcpy(&slot, &address, sizeof slot);
}

} // namespace

LumivarDll::LumivarDll() : module_(LoadLibraryA("Lumivar.dll")) {
  EXPECT_NE(module_, nullptr) << "Lumivar.dll does not load";
  if (module_ == nullptr) {
    return;
  }
  Bind(module_, "Lumivar", Lumivar);
  Bind(module_, "CloseDmx", CloseDmx);
  Bind(module_, "UpdateDmx", UpdateDmx);
  Bind(module_, "SetDmxRate", SetDmxRate);
  Bind(module_, "SetStartCode", SetStartCode);
}

LumivarDll::~LumivarDll() { Unload(); }

void LumivarDll::Unload() {
  if (module_ != nullptr) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

std::vector<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  }
  return result;
}

int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
      ++count;
    }
  }
  CloseHandle(snapshot);
  return count;
}

bool WaitFor(const std::function<bool()>& done) {
  for (int waited = 0; !done(); waited += 5) {
    if (waited > 10000) {
      return false;
    }
    Sleep(5);
  }
  return true;
}
