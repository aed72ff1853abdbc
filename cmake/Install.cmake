# What `cmake --install` puts in place, and the Debian package made from it
# by `cpack -G DEB` (or the `package` target):
#   bin/                 playhead, the content tools, playhead-demo
#   share/playhead/demo  the demo game as the build gathered it
#   share/doc/playhead   the README, docs/ (the scripting guide and the API)
#                        and the tools' manuals under tools/, laid out as in
#                        the source tree so the README's links work there too
set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/playhead)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/scripting.md docs/api.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
foreach(tool fontmake fxview pak swfbuild swfplay)
  install(FILES tools/${tool}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/tools/${tool})
endforeach()

# The demo folder in the build tree also holds CMake's own files.
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/playhead/demo
  PATTERN CMakeFiles EXCLUDE
  PATTERN "*.cmake" EXCLUDE
  PATTERN "*.stamp" EXCLUDE
  PATTERN "CTestTestfile.cmake" EXCLUDE)
install(PROGRAMS scripts/playhead-demo DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_PACKAGE_NAME playhead)
set(CPACK_PACKAGE_VENDOR "Playhead")
set(CPACK_PACKAGE_CONTACT "Playhead developers <dev@playhead.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D point-and-click adventure game engine, its tools and a demo game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The shared libraries the binaries link decide the dependencies; the GL
# driver and the fonts are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl1")
include(CPack)
