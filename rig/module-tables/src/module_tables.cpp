/*
 * Walks the PE headers of a module already mapped into this process. Table entries are offsets
 * from the module's base, so each function adds the base before following one. DirectoryOf finds
 * the export or import table, from which the listing functions copy names into strings of their
 * own. ReplaceImport goes further: it finds the DLL's import entry, has ImportSlot find the
 * function's slot, and overwrites the address there.
 */
#include "module_tables.h"

#include <cstdint>
#include <cstring>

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
  // This array covers exports that have a name; those exported by ordinal alone do not appear in
  // it.
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  result.reserve(exports->NumberOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  }
  return result;
}

std::vector<std::string> ImportedNames(HMODULE module) {
  const std::uint8_t* base = ModuleBase(module);
  std::vector<std::string> result;
  // The import table carries no count: an entry with a zero name offset ends it.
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
  // Two parallel arrays describe the imports: this one still holds the names, while the loader has
  // filled the other with addresses. They must advance in step, so that a matching name's index is
  // also its slot's.
  const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry.OriginalFirstThunk);
  auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<std::uint8_t*>(base) + entry.FirstThunk);
  for (; names->u1.AddressOfData != 0; ++names, ++slots) {
    // An import by ordinal has no name to compare; the loop still moves both pointers past it.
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

// Only calls that go through this module's own table reach the replacement; other modules and
// addresses from GetProcAddress are unaffected. The replacement needs the same signature and
// calling convention as the original. Passing the returned pointer back in as the replacement
// undoes the change.
void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  const std::uint8_t* base = ModuleBase(module);
  for (const auto* entry =
           DirectoryOf<IMAGE_IMPORT_DESCRIPTOR>(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
       entry->Name != 0; ++entry) {
    // DLL names match without regard to case, whereas ImportSlot compares function names exactly.
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) {
      continue;
    }
    ULONG_PTR* slot = ImportSlot(module, *entry, function);
    if (slot == nullptr) {
      return nullptr;
    }
    // The loader leaves the address table read-only once it has filled it.
    DWORD protection = 0;
    // Null is also the result when the page cannot be made writable, and the slot is then
    // unchanged.
    if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection) == 0) {
      return nullptr;
    }
    // Read before the overwrite, since the slot is where the caller's way back to the real
    // function is kept.
    void* const original = reinterpret_cast<void*>(*slot);
    *slot = reinterpret_cast<ULONG_PTR>(replacement);
    // Puts the old protection back; VirtualProtect requires somewhere to store the previous value,
    // so the same variable serves for both.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return original;
  }
  return nullptr;
}
