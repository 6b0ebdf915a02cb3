# A 32-bit toolchain of Microsoft's C ABI for the CMake package's check (check_cmake_package.sh),
# made of LLVM's work-alikes of Visual C++'s tools: clang-cl for cl, lld-link for link,
# llvm-lib for lib. No MSVC C runtime exists here to link a program with, so CMake checks
# the compiler by making a static library; the check only configures.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(CMAKE_C_COMPILER clang-cl-22)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER lld-link-22)
set(CMAKE_AR llvm-lib-22)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
