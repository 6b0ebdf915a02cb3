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

namespace {

// The address-table slot through which `module` calls `function` of the import `entry`.
ULONG_PTR* ImportSlot(HMODULE module, const IMAGE_IMPORT_DESCRIPTOR& entry, const char* function) {
  const std::uint8_t* base = ModuleBase(module);
  const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry.OriginalFirstThunk);
  auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<std::uint8_t*>(base) + entry.FirstThunk);
  for (; names->u1.AddressOfData != 0; ++names, ++slots) {
    if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
      continue;
    }
    const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
    if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
      return &slots->u1.Function;
    }
  }
  return nullptr;
}

} // namespace

void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  const std::uint8_t* base = ModuleBase(module);
  for (const auto* entry =
           DirectoryOf<IMAGE_IMPORT_DESCRIPTOR>(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
       entry->Name != 0; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
      continue;
    }
    ULONG_PTR* slot = ImportSlot(module, *entry, function);
    if (slot == nullptr) {
      return nullptr;
    }
    // The loader leaves the address table read-only once it has filled it.
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* const original = reinterpret_cast<void*>(*slot);
    *slot = reinterpret_cast<ULONG_PTR>(replacement);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return original;
  }
  return nullptr;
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
