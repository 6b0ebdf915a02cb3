# GoogleTest is built from Debian's sources, with the project, for both targets.
set(LUMIVAR_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${LUMIVAR_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

include(GoogleTest)

# Registers a GoogleTest program with CTest, one CTest case per test. Windows programs are
# listed and run through Wine (the cross-compiling emulator) when CTest runs, not at build
# time, so building needs no display. Options: TIMEOUT <seconds> (default 120) and SERIAL,
# for long runs that should have the machine to themselves.
function(lumivar_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 option "SERIAL" "TIMEOUT" "")
  if(NOT option_TIMEOUT)
    set(option_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${option_TIMEOUT})
  if(option_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()
