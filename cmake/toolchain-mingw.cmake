# Cross build for Windows with Debian's MinGW-w64, shared by the 32-bit and the 64-bit
# toolchain files, which set LUMIVAR_MINGW_TARGET (i686-w64-mingw32, x86_64-w64-mingw32) and
# CMAKE_SYSTEM_PROCESSOR first.
#
# One compiler for every Windows binary: the "posix" thread model, since GoogleTest needs
# std::thread and std::mutex, which the "win32" model lacks. Everything is linked with
# -static, so no MinGW runtime DLL (libstdc++, libgcc, libwinpthread) sits beside a binary.
#
# The shipped Lumivar.dll and tester create their threads with plain Win32 calls through
# their own thin seam, never std::thread. Lumivar.dll and the virtual FTD2XX.DLL are built
# without exceptions and RTTI and with nothing of the C++ library that throws
# (lumivar_without_cxx_runtime in ProjectOptions.cmake), so neither the unwinder nor
# winpthreads is linked into them: a host may load and unload them any number of times. The
# programs link both statically: this model's libstdc++ and unwinder lock through winpthreads.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${LUMIVAR_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMIVAR_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMIVAR_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMIVAR_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Windows test programs run under Wine; CTest starts them through this wrapper. One 64-bit
# Wine prefix runs the programs of both builds.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../rig/wine/wine-run")
