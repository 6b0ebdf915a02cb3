# Settings every target of the project shares.

set(LUMIVAR_SANITIZER "" CACHE STRING "Native builds only: address (with undefined) or thread")
option(LUMIVAR_FUZZ "Native clang builds only: the fuzzers on libFuzzer, coverage everywhere" OFF)

# compile_commands.json in every build, with the include folders written out (not in
# response files), for the static checks: they check each file as its build compiles it.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_C_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)

if(WIN32)
  # Where the Windows binaries land: the product, the virtual interface (kept apart so it
  # is never picked up by accident) and the test programs.
  set(LUMIVAR_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
  set(LUMIVAR_VIRTUAL_DIR "${CMAKE_BINARY_DIR}/virtual")
  set(LUMIVAR_TESTS_DIR "${CMAKE_BINARY_DIR}/tests")

  # The Windows binaries ship, so they must come out the same wherever they are built: debug
  # information, __FILE__ and the assembler's line tables name the sources in
  # LUMIVAR_DEBUG_SOURCE_DIR, whatever folder they were built from (a debugger is told where
  # they are instead: docs/host-guide.md), and the build folder in its build/ (given last, the
  # more specific mapping is the one gcc takes); the linker writes no time stamp into the PE
  # header.
  set(LUMIVAR_DEBUG_SOURCE_DIR /lumivar)
  add_compile_options(
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${LUMIVAR_DEBUG_SOURCE_DIR}>
    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=${LUMIVAR_DEBUG_SOURCE_DIR}/build>)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(LUMIVAR_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(LUMIVAR_SANITIZER STREQUAL "thread")
  # gcc expands a memcpy or memset of a fixed size (the frame hand-over's 512-byte copies) in
  # line, where ThreadSanitizer does not see it; as calls, they are checked.
  add_compile_options(-fsanitize=thread -fno-builtin-memcpy -fno-builtin-memset)
  add_link_options(-fsanitize=thread)
elseif(NOT LUMIVAR_SANITIZER STREQUAL "")
  message(FATAL_ERROR "LUMIVAR_SANITIZER must be empty, address or thread")
endif()

if(LUMIVAR_FUZZ)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMIVAR_FUZZ needs a native build with clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer in all the code; the fuzzers alone link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The project's own code builds with warnings as errors; third-party code (GoogleTest)
# keeps its own flags.
function(lumivar_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Werror)
endfunction()

# The DLLs a host loads and unloads, Lumivar.dll and the virtual FTD2XX.DLL, and the code
# they are made of (the library's core, the virtual interface's model): C++ without
# exceptions and RTTI, and with nothing of the C++ library that throws (std::string,
# std::vector, std::function, std::to_string, the runtime's operator new;
# driver/win32/heap.cpp says why). Statically linked, those bring in the unwinder and,
# through its locks, winpthreads, whose start-up in every load of a DLL keeps handles of the
# loading thread that no unload gives back. Built so, the DLLs link neither, and loads and
# unloads leave nothing behind in the host; Library.LinksNoThreadOrExceptionRuntime and
# VirtualInterface.LinksNoThreadOrExceptionRuntime check the built DLLs. The tests and the
# other programs keep the whole language.
function(lumivar_without_cxx_runtime target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()

# Every target of the project that compiles code must build with warnings as errors: at the
# end of the configuration, a compiled target of ours without -Werror stops it. GoogleTest,
# built from outside the repository, is not ours.
function(lumivar_require_strict_targets directory)
  get_directory_property(targets DIRECTORY "${directory}" BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT "-Werror" IN_LIST options)
        message(FATAL_ERROR "${target} (${directory}) builds without -Werror: call lumivar_strict(${target})")
      endif()
    endif()
  endforeach()
  get_directory_property(subdirectories DIRECTORY "${directory}" SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" ours)
    if(ours)
      lumivar_require_strict_targets("${subdirectory}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL lumivar_require_strict_targets "${CMAKE_SOURCE_DIR}")
