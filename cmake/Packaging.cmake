# The release package: one ZIP with the library, its header and import libraries, the
# programs, the guide and its examples, and the virtual interface in a folder of its own so
# that it is never picked up in place of the real driver. Made by scripts/package.sh.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Lumivar)
set(CPACK_PACKAGE_VENDOR "The Lumivar developers")
set(CPACK_PACKAGE_FILE_NAME "Lumivar-${PROJECT_VERSION}-${LUMIVAR_PACKAGE_PLATFORM}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

install(FILES "${PROJECT_SOURCE_DIR}/docs/host-guide.md" DESTINATION docs)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION examples)
install(FILES "${PROJECT_SOURCE_DIR}/virtual-interface/PACKAGE-README.txt"
        DESTINATION virtual-interface RENAME README.txt)

include(CPack)
