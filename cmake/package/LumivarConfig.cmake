# Lumivar's CMake package, one in each of the release package's x86/ and x64/ folders:
# find_package(Lumivar CONFIG) with that folder on CMAKE_PREFIX_PATH gives the imported target
# Lumivar::Lumivar, the library of that folder: bin/Lumivar.dll (which
# $<TARGET_RUNTIME_DLLS:...> and install(IMPORTED_RUNTIME_ARTIFACTS) take), the import
# library that the build's linker reads, and the package's include/ folder for lumivar.h.
# LumivarConfigVersion.cmake beside this file has refused a build of the other bitness by
# now. Every path is found from this file's own place, so the package works wherever it is
# unzipped.
get_filename_component(_lumivar_folder "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
get_filename_component(_lumivar_package "${_lumivar_folder}/.." ABSOLUTE)

# The build's toolchain says which import library its linker reads by the kind it makes
# itself: MSVC's, clang-cl's and clang's for *-windows-msvc make .lib files, MinGW's .dll.a.
if(CMAKE_IMPORT_LIBRARY_SUFFIX STREQUAL ".lib")
  set(_lumivar_import_library Lumivar.lib)
elseif(CMAKE_IMPORT_LIBRARY_SUFFIX STREQUAL ".dll.a")
  set(_lumivar_import_library libLumivar.dll.a)
else()
  set(Lumivar_FOUND FALSE)
  string(CONCAT Lumivar_NOT_FOUND_MESSAGE "Lumivar is a Windows DLL, for MSVC's or "
    "MinGW-w64's linker; this build's toolchain, for ${CMAKE_SYSTEM_NAME}, is neither")
  unset(_lumivar_folder)
  unset(_lumivar_package)
  return()
endif()

if(NOT TARGET Lumivar::Lumivar)
  add_library(Lumivar::Lumivar SHARED IMPORTED)
  set_target_properties(Lumivar::Lumivar PROPERTIES
    IMPORTED_LOCATION "${_lumivar_folder}/bin/Lumivar.dll"
    IMPORTED_IMPLIB "${_lumivar_folder}/lib/${_lumivar_import_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${_lumivar_package}/include")
endif()
unset(_lumivar_folder)
unset(_lumivar_package)
unset(_lumivar_import_library)
