/*
 * Loads Lumivar.dll and binds its exports to typed pointers, which hold good only from a
 * successful Load to the next Unload. Frames reach the library through a high copy; two free
 * helpers count threads and poll.
 */
#include "lumivar_dll.h"

#include <tlhelp32.h>

#include <cstring>

#include <gtest/gtest.h>

#include "high_memory.h"

namespace {

template <typename Fn> void Bind(HMODULE module, const char* name, Fn& slot) {
  FARPROC address = GetProcAddress(module, name);
  // A failed assertion returns from Bind alone: Load goes on to the next export.
  ASSERT_NE(address, nullptr) << name << " is not exported under its plain name";
  std::memcpy(&slot, &address, sizeof slot);
}

} // namespace

LumivarDll::LumivarDll() { Load(); }

void LumivarDll::Load() {
  HighFrameCopy::ExpectTheCopiesAboveFourGb();
  Unload();
  module_ = LoadLibraryA("Lumivar.dll");
  if (module_ == nullptr) {
    // Read first, before building the failure message can overwrite it.
    const DWORD error = GetLastError();
    ADD_FAILURE() << "Lumivar.dll does not load (error " << error << ")";
    return;
  }
  Bind(module_, "Lumivar", Lumivar);
  Bind(module_, "CloseDmx", CloseDmx);
  Bind(module_, "UpdateDmx", updateDmx_);
  Bind(module_, "SetDmxRate", SetDmxRate);
  Bind(module_, "SetStartCode", SetStartCode);
}

LumivarDll::~LumivarDll() { Unload(); }

std::int32_t LumivarDll::UpdateDmx(const std::uint8_t* frame) const {
  if (frame == nullptr) {
    return updateDmx_(nullptr);
  }
  // Holds its slot until the library's call has returned.
  const HighFrameCopy copy(frame);
  return updateDmx_(copy.Data());
}

void LumivarDll::Unload() {
  if (module_ != nullptr) {
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  // The snapshot spans every process's threads, hence the owner check.
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
      ++count;
    }
  }
  CloseHandle(snapshot);
  return count;
}

bool WaitFor(const std::function<bool()>& done) {
  // Counts only the sleeps: after 2001 of them `waited` is 10005, and one last check decides.
  for (int waited = 0; !done(); waited += 5) {
    if (waited > 10000) {
      return false;
    }
    Sleep(5);
  }
  return true;
}
