// A stand-in FTD2XX.DLL that lacks most of the driver's entry points: the library must take
// it for a driver it cannot use, and give it back.
#include <cstdint>

extern "C" __declspec(dllexport) std::uint32_t __stdcall FT_Open(int, void**) { return 2; }
