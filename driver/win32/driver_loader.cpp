// Loads "FTD2XX.DLL" by full path from the folders the library trusts, in this order: the
// host program's folder, Lumivar.dll's own folder, the system folder. Never the current
// folder or PATH, where anyone could plant a DLL of that name.
#include <cstdio>
#include <cstring>

#include "win32_platform.h"

namespace lumivar::win32 {
namespace {

constexpr const char* kDriverFileName = "FTD2XX.DLL";

// LoadLibraryExA takes no longer path than this, so no longer one is worth making.
using DriverPath = char[MAX_PATH];

// Puts "\FTD2XX.DLL" after the folder that fills the first `folderLength` characters of
// `path`; false when it does not fit.
bool AppendDriverFileName(DriverPath& path, std::size_t folderLength) {
  const std::size_t room = sizeof path - folderLength;
  const int written = std::snprintf(path + folderLength, room, "\\%s", kDriverFileName);
  return written > 0 && static_cast<std::size_t>(written) < room;
}

// The driver's path in the folder of a loaded module (null: the program).
bool DriverBesideModule(HMODULE module, DriverPath& path) {
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) {
    return false; // no name, or cut short
  }
  std::size_t folderLength = length;
  while (folderLength > 0 && path[folderLength - 1] != '\\' && path[folderLength - 1] != '/') {
    --folderLength;
  }
  return folderLength > 0 && AppendDriverFileName(path, folderLength - 1);
}

bool DriverBesideProgram(HMODULE /*library*/, DriverPath& path) {
  return DriverBesideModule(nullptr, path);
}

bool DriverBesideLibrary(HMODULE library, DriverPath& path) {
  return DriverBesideModule(library, path);
}

bool DriverInSystemFolder(HMODULE /*library*/, DriverPath& path) {
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  return length != 0 && length < sizeof path && AppendDriverFileName(path, length);
}

// The trusted places, in the order they are tried.
using DriverPlace = bool (*)(HMODULE library, DriverPath& path);
constexpr DriverPlace kDriverPlaces[] = {DriverBesideProgram, DriverBesideLibrary,
                                         DriverInSystemFolder};

void* FindEntryPoint(void* module, const char* name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
  void* data = nullptr;
  static_assert(sizeof data == sizeof address, "code and data pointers have one size here");
  std::memcpy(&data, &address, sizeof data);
  return data;
}

} // namespace

void* Win32Platform::LoadDriverModule() {
  for (DriverPlace place : kDriverPlaces) {
    DriverPath path;
    if (!place(libraryModule_, path)) {
      continue;
    }
    // The altered search path lets the driver find its own DLLs beside it.
    if (HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
      return module;
    }
  }
  return nullptr;
}

EntryPointLookup Win32Platform::DriverEntryPointLookup() { return &FindEntryPoint; }

void Win32Platform::ReleaseDriverModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

} // namespace lumivar::win32
