# Run by CPack once it has installed both builds into its staging folder: writes, into the
# package's folder (CPACK_LUMIVAR_PACKAGE_DIR), emptied first, the release ZIP, <name>.zip,
# and the debug ZIP, <name>-debug.zip, which holds the .debug files that
# cmake/split-debug-info.sh left beside the binaries, in the same folders, so that unzipped
# over the release package each lands beside its binary, and the licence, which covers them
# as it covers the package; and from the staging folder's nuget/ (cmake/pack-nuget-package.sh
# laid it out) the NuGet package, Lumivar.<version>.nupkg, a ZIP too. All three come out byte
# for byte the same wherever they are made: their entries in sorted order, files only, every one with the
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
set(nuget_files "${files}")
list(FILTER files EXCLUDE REGEX "(\\.debug$|^nuget/)")
list(FILTER nuget_files INCLUDE REGEX "^nuget/")
list(TRANSFORM nuget_files REPLACE "^nuget/" "")
list(FILTER debug_files INCLUDE REGEX "(^LICENSE|\\.debug)$")
list(TRANSFORM files PREPEND "${staged}/" OUTPUT_VARIABLE paths)
list(TRANSFORM debug_files PREPEND "${staged}/" OUTPUT_VARIABLE debug_paths)
list(TRANSFORM nuget_files PREPEND "${staged}/nuget/" OUTPUT_VARIABLE nuget_paths)
execute_process(COMMAND chmod 0644 ${paths} ${debug_paths} ${nuget_paths} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND touch -d "@${epoch}" ${paths} ${debug_paths} ${nuget_paths}
  COMMAND_ERROR_IS_FATAL ANY)

# write_zip(<ZIP> <folder the entries are named from> <entries>...): the list of entries kept
# in CPack's own folder.
function(write_zip zip folder)
  list(JOIN ARGN "\n" listing)
  cmake_path(GET zip FILENAME name)
  set(entries "${CPACK_TOPLEVEL_DIRECTORY}/${name}.entries")
  file(WRITE "${entries}" "${listing}\n")
  file(REMOVE "${zip}")
  # zip stores local times: in UTC they are the same on every machine. The names are taken
  # as written (-nw): the NuGet package's [Content_Types].xml is no pattern.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC zip -X -D -nw -q "${zip}" -@
    WORKING_DIRECTORY "${folder}" INPUT_FILE "${entries}"
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The three files are all the package's folder holds; none of them is CPack's to copy (CPack
# would copy them into its own folder too).
set(out "${CPACK_LUMIVAR_PACKAGE_DIR}")
file(REMOVE_RECURSE "${out}")
file(MAKE_DIRECTORY "${out}")
set(release_zip "${out}/${CPACK_PACKAGE_FILE_NAME}.zip")
set(debug_zip "${out}/${CPACK_PACKAGE_FILE_NAME}-debug.zip")
# The NuGet package: its entries named from its own top, as NuGet reads them.
set(nuget_package "${out}/${CPACK_PACKAGE_NAME}.${CPACK_PACKAGE_VERSION}.nupkg")
list(TRANSFORM files PREPEND "${top}/" OUTPUT_VARIABLE release_entries)
list(TRANSFORM debug_files PREPEND "${top}/" OUTPUT_VARIABLE debug_entries)
write_zip("${release_zip}" "${CPACK_TOPLEVEL_DIRECTORY}" ${release_entries})
write_zip("${debug_zip}" "${CPACK_TOPLEVEL_DIRECTORY}" ${debug_entries})
write_zip("${nuget_package}" "${staged}/nuget" ${nuget_files})
