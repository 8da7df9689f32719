# The Debian package of the toolset: `cpack -G DEB` in a configured build directory.
# Included from the top-level CMakeLists.txt after every tool's folder, so that the install rules
# of the programs and the manual pages are all known; GNUInstallDirs is included there too.

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvane")
set(CPACK_PACKAGE_CONTACT "Tessarel data tools maintainers <maintainers@tessarel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tools that prepare the data of the Tessarel puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
  "vlxbuild builds banked VLX images from build lists, vlxpatch writes an image into a binary \
file, headcopy copies the head of a file, lvlcarve splits a level pack into level files, and \
lvlmerge joins the level files compressed by apack, the level compressor. The tools keep the \
console texts, exit statuses and file formats of the DOS-era tools they replace. vlxinfo \
shows what images and joined level files hold: list, bank map, extract, check, levels.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The programs need only the C and C++ runtime libraries. dpkg-shlibdeps finds their exact
# versions where it is installed; without it the two packages are named plainly.
find_program(SUITE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SUITE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/demo-out/")

include(CPack)
