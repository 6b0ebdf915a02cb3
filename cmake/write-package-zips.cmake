# Run by CPack once it has installed both builds into its staging folder: writes the release
# ZIP, <name>.zip, and the debug ZIP, <name>-debug.zip, which holds the .debug files that
# cmake/split-debug-info.sh left beside the binaries, in the same folders, so that unzipped
# over the release package each lands beside its binary, and the licence, which covers them
# as it covers the package. Both ZIPs come out byte for byte the
# same wherever they are made: their entries in sorted order, files only, every one with the
# same time (SOURCE_DATE_EPOCH if set, else the time of the sources' last commit) and the same
# permissions, and no extra fields (Info-ZIP's -X), which would carry owners and the access
# and change times of the staging folder's files.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
cmake_path(GET staged FILENAME top)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${CPACK_LUMIVAR_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
  if(NOT found EQUAL 0)
    message(FATAL_ERROR "the package's time comes from the sources' last commit: "
                        "${CPACK_LUMIVAR_SOURCE_DIR} is no git work tree; set SOURCE_DATE_EPOCH")
  endif()
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${staged}" "${staged}/*")
list(SORT files)
set(debug_files "${files}")
list(FILTER files EXCLUDE REGEX "\\.debug$")
list(FILTER debug_files INCLUDE REGEX "(^LICENSE|\\.debug)$")
list(TRANSFORM files PREPEND "${staged}/" OUTPUT_VARIABLE paths)
list(TRANSFORM debug_files PREPEND "${staged}/" OUTPUT_VARIABLE debug_paths)
execute_process(COMMAND chmod 0644 ${paths} ${debug_paths} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND touch -d "@${epoch}" ${paths} ${debug_paths} COMMAND_ERROR_IS_FATAL ANY)

# write_zip(<ZIP> <files relative to the staging folder>...)
function(write_zip zip)
  list(TRANSFORM ARGN PREPEND "${top}/" OUTPUT_VARIABLE entries)
  list(JOIN entries "\n" listing)
  file(WRITE "${zip}.entries" "${listing}\n")
  file(REMOVE "${zip}")
  # zip stores local times: in UTC they are the same on every machine.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC zip -X -D -q "${zip}" -@
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" INPUT_FILE "${zip}.entries"
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(release_zip "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip")
set(debug_zip "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug.zip")
write_zip("${release_zip}" ${files})
write_zip("${debug_zip}" ${debug_files})
set(CPACK_EXTERNAL_BUILT_PACKAGES "${release_zip}" "${debug_zip}")
