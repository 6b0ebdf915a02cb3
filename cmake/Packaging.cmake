# The release package: one ZIP that holds both builds. Each build's library, import library
# and .def, programs and virtual interface go in a folder named for its processor (x86/,
# x64/), the virtual interface in a folder of its own there so that it is never picked up in
# place of the real driver; the header, the guide and its examples, the same for both, once,
# and the Node.js bindings as an npm package with both libraries in it.
# Either build makes it, once the other is built beside it. Made by scripts/package.sh.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Lumivar)
set(CPACK_PACKAGE_VENDOR "The Lumivar developers")
set(CPACK_PACKAGE_FILE_NAME "Lumivar-${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${LUMIVAR_BUILDS_DIR}/package")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Each entry: build tree, project, install component, folder in the package.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${LUMIVAR_BUILDS_DIR}/win32;${PROJECT_NAME};binaries;/x86"
  "${LUMIVAR_BUILDS_DIR}/win64;${PROJECT_NAME};binaries;/x64"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};shared;/")

install(FILES "${PROJECT_SOURCE_DIR}/docs/host-guide.md" DESTINATION docs COMPONENT shared)
# What each folder is for and how to try the programs, at the top where a user looks first.
install(FILES "${PROJECT_SOURCE_DIR}/docs/PACKAGE-README.txt" DESTINATION . RENAME README.txt
        COMPONENT shared)
# The Node.js example runs from the npm package below, which brings koffi; alone it could not.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION examples COMPONENT shared
        PATTERN node EXCLUDE)
# The Node.js bindings as an npm package, node/lumivar-<version>.tgz, packed from both builds'
# libraries when the package is made (cmake/pack-node-bindings.sh says what it holds).
install(CODE "
  execute_process(
    COMMAND bash \"${PROJECT_SOURCE_DIR}/cmake/pack-node-bindings.sh\"
            \"${PROJECT_SOURCE_DIR}/examples/node\"
            \"${LUMIVAR_BUILDS_DIR}/win32/bin/Lumivar.dll\" \"${LUMIVAR_BUILDS_DIR}/win64/bin/Lumivar.dll\"
            \"${LUMIVAR_BUILDS_DIR}/win32/virtual/FTD2XX.DLL\" \"${LUMIVAR_BUILDS_DIR}/win64/virtual/FTD2XX.DLL\"
            \"${LUMIVAR_BUILDS_DIR}/npm/node_modules/koffi\" ${PROJECT_VERSION}
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/node\"
    RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR \"the Node.js bindings' npm package was not made\")
  endif()" COMPONENT shared)
install(FILES "${PROJECT_SOURCE_DIR}/virtual-interface/PACKAGE-README.txt"
        DESTINATION virtual-interface RENAME README.txt COMPONENT binaries)

include(CPack)
