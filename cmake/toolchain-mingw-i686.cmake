# Cross build for 32-bit Windows (x86) with Debian's MinGW-w64; the settings are shared with
# the 64-bit build in toolchain-mingw.cmake.
set(LUMIVAR_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake")
