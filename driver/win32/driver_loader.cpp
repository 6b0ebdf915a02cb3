// Loads "FTD2XX.DLL" by full path from the folders the library trusts, in this order: the
// host program's folder, Lumivar.dll's own folder, the system folder. Never the current
// folder or PATH, where anyone could plant a DLL of that name.
#include <cstring>
#include <string>

#include "win32_platform.h"

namespace lumivar::win32 {
namespace {

constexpr const char* kDriverFileName = "FTD2XX.DLL";

// The folder of a loaded module (null: the program), without the trailing backslash; empty
// when the name does not fit.
std::string FolderOf(HMODULE module) {
  std::string path(32768, '\0');
  const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) {
    return {};
  }
  path.resize(length);
  return path.substr(0, path.find_last_of("\\/"));
}

std::string SystemFolder() {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

void* FindEntryPoint(void* module, const char* name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
  void* data = nullptr;
  static_assert(sizeof data == sizeof address, "code and data pointers have one size here");
  std::memcpy(&data, &address, sizeof data);
  return data;
}

} // namespace

void* Win32Platform::LoadDriverModule() {
  for (const std::string& folder : {FolderOf(nullptr), FolderOf(libraryModule_), SystemFolder()}) {
    if (folder.empty()) {
      continue;
    }
    // The altered search path lets the driver find its own DLLs beside it.
    const std::string path = folder + "\\" + kDriverFileName;
    if (HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      return module;
    }
  }
  return nullptr;
}

EntryPointLookup Win32Platform::DriverEntryPointLookup() { return &FindEntryPoint; }

void Win32Platform::ReleaseDriverModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

} // namespace lumivar::win32
