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

LumivarDll::LumivarDll() { Load(); }

void LumivarDll::Load() {
  Unload();
  module_ = LoadLibraryA("Lumivar.dll");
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

namespace {

const std::uint8_t* ModuleBase(HMODULE module) {
  return reinterpret_cast<const std::uint8_t*>(module);
}

// A loaded module's data directory `index` (exports, imports), where the loader mapped it.
template <typename Directory>
const Directory* DirectoryOf(HMODULE module, int index) {
  const std::uint8_t* base = ModuleBase(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return reinterpret_cast<const Directory*>(
      base + nt->OptionalHeader.DataDirectory[index].VirtualAddress);
}

} // namespace

std::vector<std::string> ExportedNames(HMODULE module) {
  const std::uint8_t* base = ModuleBase(module);
  const auto* exports = DirectoryOf<IMAGE_EXPORT_DIRECTORY>(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  }
  return result;
}

std::vector<std::string> ImportedNames(HMODULE module) {
  const std::uint8_t* base = ModuleBase(module);
  std::vector<std::string> result;
  for (const auto* entry =
           DirectoryOf<IMAGE_IMPORT_DESCRIPTOR>(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
       entry->Name != 0; ++entry) {
    result.emplace_back(reinterpret_cast<const char*>(base + entry->Name));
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
