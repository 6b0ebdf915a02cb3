// Lumivar.dll as the tester reaches it: not linked, but loaded at the first call of any of its
// exports and each export looked up by its name at its own first call; later calls go
// straight to the kept address. The library stays loaded until the process ends, so its
// unload hook closes an interface that is still open then.
//
// The library is loaded by full path from the tester's own folder, else the system folders,
// never from the current folder or PATH, where anyone could plant a DLL of that name.
//
// When the library cannot be loaded, or lacks the export, the call is not made. The problem
// is told once through `report` (once for the library, once for each missing export) and the
// next call tries again, so a library put in place later is used.
//
// Every result is ignored: the library tells the user the outcomes in its own boxes. Window
// thread only.
#ifndef LUMIVAR_TESTER_LIBRARY_BINDING_H
#define LUMIVAR_TESTER_LIBRARY_BINDING_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumivar::tester {

class LibraryBinding {
public:
  using Report = std::function<void(const std::string& text)>;

  explicit LibraryBinding(Report report) : report_(std::move(report)) {}
  LibraryBinding(const LibraryBinding&) = delete;
  LibraryBinding& operator=(const LibraryBinding&) = delete;

  void Lumivar();
  void CloseDmx();
  void UpdateDmx(const std::uint8_t* frame); // 512 bytes, read during the call only
  void SetDmxRate(std::int32_t milliseconds);
  void SetStartCode(std::int32_t startCode);

private:
  struct Entry {
    const char* name = nullptr;
    FARPROC address = nullptr;
    bool missingReported = false;
  };

  template <typename Fn, typename... Args> void Call(Entry& entry, Args... args);
  FARPROC Find(Entry& entry);
  bool Load();

  Report report_;
  HMODULE module_ = nullptr;
  bool loadFailureReported_ = false;
  Entry lumivar_{"Lumivar"};
  Entry closeDmx_{"CloseDmx"};
  Entry updateDmx_{"UpdateDmx"};
  Entry setDmxRate_{"SetDmxRate"};
  Entry setStartCode_{"SetStartCode"};
};

// The folders the library is loaded from, in the order they are tried.
std::vector<std::string> LibraryFolders();

} // namespace lumivar::tester

#endif
