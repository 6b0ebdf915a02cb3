// Lumivar.dll as a host loads it: by plain name with LoadLibraryA, each export looked up by
// its undecorated name and called through a stdcall pointer typed from the library's header.
// UpdateDmx hands the library a copy of the frame that lies where a 64-bit Windows host's
// memory does, above 4 GB (high_memory.h).
#ifndef LUMIVAR_TESTS_LUMIVAR_DLL_H
#define LUMIVAR_TESTS_LUMIVAR_DLL_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lumivar.h"

class LumivarDll {
public:
  LumivarDll();  // loads; the test fails at once if it cannot
  ~LumivarDll(); // unloads, unless Unload has already
  LumivarDll(const LumivarDll&) = delete;
  LumivarDll& operator=(const LumivarDll&) = delete;

  // Loads afresh, after an unload if still loaded; the test fails at once if it cannot.
  void Load();
  void Unload();
  HMODULE Module() const { return module_; }

  decltype(&::Lumivar) Lumivar = nullptr;
  decltype(&::CloseDmx) CloseDmx = nullptr;
  decltype(&::SetDmxRate) SetDmxRate = nullptr;
  decltype(&::SetStartCode) SetStartCode = nullptr;
  // The library's UpdateDmx with a copy of `frame`, or with null when `frame` is null.
  std::int32_t UpdateDmx(const std::uint8_t* frame) const;

private:
  HMODULE module_ = nullptr;
  decltype(&::UpdateDmx) updateDmx_ = nullptr;
};

// Threads of this process right now.
int ThreadCount();

// Checks `done` every few milliseconds for up to ten seconds.
bool WaitFor(const std::function<bool()>& done);

#endif
