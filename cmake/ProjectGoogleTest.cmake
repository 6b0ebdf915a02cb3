# GoogleTest is built from Debian's sources, with the project, for both targets.
set(LUMIVAR_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${LUMIVAR_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# The test programs' own code, and GoogleTest's, is compiled for debugging rather than for
# speed: at -O2 their templates and expectations take a third longer to compile, and nothing a
# test checks runs in it. What they test (the library, the virtual interface, the programs) is
# compiled as it ships, in targets of its own.
set(LUMIVAR_TEST_CODE_OPTIMIZATION -Og)
foreach(googletest_target gtest gtest_main gmock gmock_main)
  target_compile_options(${googletest_target} PRIVATE ${LUMIVAR_TEST_CODE_OPTIMIZATION})
endforeach()

include(GoogleTest)

# The order CTest starts tests in, highest cost first. A test that runs alone goes first of all:
# CTest starts nothing while such a test waits for the running ones to end, so one met later
# would idle the whole run until then. The long ones follow, so that the short ones fill the
# processors beside them; the rest take the costs CTest measured in the last run.
set(LUMIVAR_ALONE_TEST_PROPERTIES RUN_SERIAL TRUE COST 1000000)
set(LUMIVAR_LONG_TEST_PROPERTIES COST 100000)

# Registers a GoogleTest program with CTest, one CTest case per test. Windows programs are
# listed and run through Wine (the cross-compiling emulator) when CTest runs, not at build
# time, so building needs no display. Options: TIMEOUT <seconds> (default 120); ALONE, for
# tests that need the display to themselves; LONG, for runs of minutes.
function(lumivar_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 option "ALONE;LONG" "TIMEOUT" "")
  if(NOT option_TIMEOUT)
    set(option_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${option_TIMEOUT})
  if(option_ALONE)
    list(APPEND properties ${LUMIVAR_ALONE_TEST_PROPERTIES})
  elseif(option_LONG)
    list(APPEND properties ${LUMIVAR_LONG_TEST_PROPERTIES})
  endif()
  target_compile_options(${target} PRIVATE ${LUMIVAR_TEST_CODE_OPTIMIZATION})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()
