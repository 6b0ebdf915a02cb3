// A host that ends its process while the library sends, without closing the interface first:
// it opens, hands over a frame, waits until the line carries it and then returns from main, or
// calls ExitProcess from a second thread while the sender is inside a write. Its boxes are
// answered by whoever watches it. Just before it ends the process it prints the moment, on the
// performance counter, for the watcher to tell how long the end took.
// Usage: driver_process_end_host.exe return|exit-from-thread
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "lumivar.h"
#include "process_end_host.h"
#include "virtual_interface_client.h"

namespace {

using namespace lumivar::tests::process_end;

template <typename Fn> bool Bind(HMODULE module, const char* name, Fn& slot) {
  FARPROC address = GetProcAddress(module, name);
  std::memcpy(&slot, &address, sizeof slot);
  return address != nullptr;
}

void PrintTheEndingMoment() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  std::printf("%s%lld\n", kEndingAt, static_cast<long long>(now.QuadPart));
  std::fflush(stdout);
}

bool TheLineCarries(const virtual_interface::Client& device, const std::uint8_t* levels) {
  const std::optional<virtual_interface::Frame> frame = device.NewestCompleteFrame();
  return frame && frame->slotCount == kFrameSlots &&
         std::memcmp(frame->slots, levels, kFrameSlots) == 0;
}

// Until the line carries `levels` in a whole frame; false after ten seconds.
bool WaitUntilTheLineCarries(const virtual_interface::Client& device, const std::uint8_t* levels) {
  for (int waited = 0; !TheLineCarries(device, levels); waited += 5) {
    if (waited > 10'000) return false;
    Sleep(5);
  }
  return true;
}

DWORD WINAPI ExitWhileTheSenderWrites(LPVOID context) {
  const auto& device = *static_cast<const virtual_interface::Client*>(context);
  for (int waited = 0; waited < 10'000; ++waited) {
    const std::optional<virtual_interface::Call> call = device.CallInProgress();
    if (call && call->entryPoint == VI_FT_Write) {
      PrintTheEndingMoment();
      ExitProcess(kExitedFromThread);
    }
    Sleep(1);
  }
  return 0;
}

// Opens and sends, then ends the process; the exit code of a host that could not.
int SendAndEnd(bool exitFromThread) {
  const HMODULE library = LoadLibraryA("Lumivar.dll");
  decltype(&::Lumivar) open = nullptr;
  decltype(&::UpdateDmx) update = nullptr;
  if (library == nullptr || !Bind(library, "Lumivar", open) || !Bind(library, "UpdateDmx", update)) {
    return kNoLibrary;
  }
  virtual_interface::Client device;
  if (exitFromThread) {
    // Every write keeps the sender a while longer, so that the end lands inside one.
    device.SetHold(VI_FT_Write, std::chrono::milliseconds(200));
  }
  std::uint8_t levels[kFrameSlots] = {};
  levels[0] = 11;
  levels[1] = 22;
  levels[kFrameSlots - 1] = 33;
  update(levels);
  if (open() != 1) return kNotOpened;
  if (!WaitUntilTheLineCarries(device, levels)) return kLevelsNotOnTheLine;
  if (!exitFromThread) {
    PrintTheEndingMoment();
    return kReturnedFromMain; // with the sender still sending, and the library loaded
  }
  HANDLE ender = CreateThread(nullptr, 0, &ExitWhileTheSenderWrites, &device, 0, nullptr);
  if (ender == nullptr) return kNoThread;
  WaitForSingleObject(ender, INFINITE); // ExitProcess ends this thread in its wait
  CloseHandle(ender);
  return kNoWriteSeen;
}

} // namespace

int main(int argc, char** argv) {
  const auto is = [&](const char* mode) { return argc == 2 && std::strcmp(argv[1], mode) == 0; };
  if (!is(kReturnFromMain) && !is(kExitFromThread)) return kUsage;
  return SendAndEnd(is(kExitFromThread));
}
