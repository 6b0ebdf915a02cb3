# Cross build for 64-bit Windows (x64) with Debian's MinGW-w64; the settings are shared with
# the 32-bit build in toolchain-mingw.cmake.
set(LUMIVAR_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake")
