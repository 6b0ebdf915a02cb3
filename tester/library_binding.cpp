/*
 * Sends each public method through one path: Call asks Find for the export's address, and Find
 * asks Load for the module when no address is kept yet. The module handle and the addresses are
 * stored only on success, so a failed step is repeated at the next call while its flag holds back
 * a second report. Load searches the folders that LibraryFolders lists, and the same list goes
 * into the failure text.
 */
#include "library_binding.h"

#include <cstring>

#include "lumivar.h"
#include "tester_texts.h"

namespace lumivar::tester {
namespace {

// Long enough for any path the system hands out.
constexpr DWORD kPathCapacity = 32768;

std::string ProgramFolder() {
  std::string path(kPathCapacity, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), kPathCapacity);
  // The query returns 0 on failure and the full capacity when the path was cut off. Either way the
  // empty result makes LibraryFolders leave this folder out.
  if (length == 0 || length >= kPathCapacity) {
    return {};
  }
  path.resize(length);
  // Drops the last separator too, since Load adds its own: "C:\Tools\tester.exe" gives "C:\Tools".
  return path.substr(0, path.find_last_of("\\/"));
}

std::string FromSystem(UINT(WINAPI* query)(LPSTR, UINT)) {
  char path[MAX_PATH];
  const UINT length = query(path, MAX_PATH);
  // For a buffer that is too small these queries return the size needed, so a length of MAX_PATH
  // or more means that `path` holds no usable text.
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

std::string ModulePath(HMODULE module) {
  std::string path(kPathCapacity, '\0');
  path.resize(GetModuleFileNameA(module, path.data(), kPathCapacity));
  return path;
}

// FARPROC stands for any entry; the export's own type comes from the library's header.
template <typename Fn> Fn As(FARPROC address) {
  static_assert(sizeof(Fn) == sizeof address, "one size for all function pointers");
  Fn typed;
  std::memcpy(&typed, &address, sizeof typed);
  return typed;
}

} // namespace

std::vector<std::string> LibraryFolders() {
  std::vector<std::string> folders;
  for (const std::string& folder :
       {ProgramFolder(), FromSystem(&GetSystemDirectoryA), FromSystem(&GetWindowsDirectoryA)}) {
    if (!folder.empty()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

void LibraryBinding::Lumivar() { Call<decltype(&::Lumivar)>(lumivar_); }

void LibraryBinding::CloseDmx() { Call<decltype(&::CloseDmx)>(closeDmx_); }

void LibraryBinding::UpdateDmx(const std::uint8_t* frame) {
  Call<decltype(&::UpdateDmx)>(updateDmx_, frame);
}

void LibraryBinding::SetDmxRate(std::int32_t milliseconds) {
  Call<decltype(&::SetDmxRate)>(setDmxRate_, milliseconds);
}

void LibraryBinding::SetStartCode(std::int32_t startCode) {
  Call<decltype(&::SetStartCode)>(setStartCode_, startCode);
}

// Fn cannot be deduced, so each caller names it from the header's declaration; that fixes the
// calling convention and the parameter types.
template <typename Fn, typename... Args> void LibraryBinding::Call(Entry& entry, Args... args) {
  if (FARPROC address = Find(entry)) {
    As<Fn>(address)(args...);
  }
}

FARPROC LibraryBinding::Find(Entry& entry) {
  if (entry.address != nullptr) {
    return entry.address;
  }
  if (!Load()) {
    return nullptr;
  }
  entry.address = GetProcAddress(module_, entry.name);
  if (entry.address == nullptr && !entry.missingReported) {
    // Set before the report goes out, so a call arriving while it is being shown would not report
    // the same entry again.
    entry.missingReported = true;
    report_(texts::EntryNotFound(ModulePath(module_), entry.name));
  }
  return entry.address;
}

bool LibraryBinding::Load() {
  if (module_ != nullptr) {
    return true;
  }
  const std::vector<std::string> folders = LibraryFolders();
  for (const std::string& folder : folders) {
    // The altered search path lets the library find DLLs of its own beside it.
    const std::string path = folder + "\\" + texts::kLibraryFileName;
    module_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module_ != nullptr) {
      return true;
    }
  }
  if (!loadFailureReported_) {
    loadFailureReported_ = true;
    report_(texts::LibraryNotLoaded(folders));
  }
  return false;
}

} // namespace lumivar::tester
