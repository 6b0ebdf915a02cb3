# Where the 32-bit and the 64-bit Windows builds differ, said once.
#
# 32-bit Windows decorates stdcall names (_Lumivar@0): the project's .def files name those
# symbols with their @N suffix, and --kill-at exports them under their plain names. 64-bit
# Windows has one calling convention and no such decoration; there the suffixes would only
# make the linker export every name twice (CloseDmx and CloseDmx@0), so the 64-bit build
# links a copy of each .def without them.
#
# A program's manifest names its processor, and the system gives it the common controls of
# that processor only: x86 or amd64. LLVM's dlltool, which makes the MSVC import library,
# names the processor as binutils does: i386 or i386:x86-64.
#
# The commands build the two beside each other, in build/win32 and build/win64: the tests
# that run a program of the other bitness, and the package that holds both, find the other
# build there.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(LUMIVAR_WINDOWS_BITS 64)
  set(LUMIVAR_MANIFEST_ARCHITECTURE amd64)
  set(LUMIVAR_DLLTOOL_MACHINE i386:x86-64)
  set(LUMIVAR_OTHER_PLATFORM win32)
else()
  set(LUMIVAR_WINDOWS_BITS 32)
  set(LUMIVAR_MANIFEST_ARCHITECTURE x86)
  set(LUMIVAR_DLLTOOL_MACHINE i386)
  set(LUMIVAR_OTHER_PLATFORM win64)
endif()
cmake_path(GET CMAKE_BINARY_DIR PARENT_PATH LUMIVAR_BUILDS_DIR)
set(LUMIVAR_OTHER_BUILD_DIR "${LUMIVAR_BUILDS_DIR}/${LUMIVAR_OTHER_PLATFORM}")

# Exports from `target` the names that the .def file `def` lists, undecorated. Sets
# `<target>_DEF` in the caller's scope to the .def the build uses, for an import library or
# the package.
function(lumivar_export_plain_names target def)
  cmake_path(ABSOLUTE_PATH def BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE def)
  if(LUMIVAR_WINDOWS_BITS EQUAL 32)
    set(used "${def}")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  else()
    cmake_path(GET def FILENAME name)
    set(used "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    file(READ "${def}" text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    file(WRITE "${used}" "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
  endif()
  target_sources(${target} PRIVATE "${used}")
  set(${target}_DEF "${used}" PARENT_SCOPE)
endfunction()
