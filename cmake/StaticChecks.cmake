# The static checks of the project's own code, as tests of this build: clang-tidy and
# cppcheck on every file the build compiles, as it compiles it (static-checks/). The
# thread-sanitizer and the fuzzing builds compile the same files as the address-sanitizer
# one and are not checked twice.
if(LUMIVAR_SANITIZER STREQUAL "thread" OR LUMIVAR_FUZZ)
  return()
endif()

# Half the machine: the other tests keep the rest, so that neither starves the other.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR static_check_jobs "(${cores} + 1) / 2")

# clang-tidy takes about 10 minutes of one core for the Windows build's files; on a machine of
# two cores it checks one file at a time beside the other tests, so its limit leaves room.
foreach(tool clang-tidy cppcheck)
  string(REPLACE "-" "_" name "${tool}")
  add_test(NAME static.${name}
    COMMAND bash "${PROJECT_SOURCE_DIR}/static-checks/${tool}.sh" "${CMAKE_BINARY_DIR}"
            ${static_check_jobs})
  set_tests_properties(static.${name} PROPERTIES PROCESSORS ${static_check_jobs} TIMEOUT 1800)
endforeach()
