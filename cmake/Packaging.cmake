# The Debian package of the toolset: `cpack -G DEB` in a configured build directory (a zip for the
# Windows build).
# Included from the top-level CMakeLists.txt after every tool's folder, so that the install rules
# of the programs and the manual pages are all known; GNUInstallDirs is included there too.

# The license: as the machine-readable copyright file that Debian reads, and as it stands in a
# Windows install. The Debian changelog names the packaged version; it must be this project's.
if(WIN32)
  # The zip: README.txt at its top for a user who unpacks it, the texts with CR LF (README.txt and
  # the license in ASCII; the README, whose examples name files in other letters, and its picture
  # of the bank map in UTF-8), and the example data with demo.bat, the demo pipeline in cmd.exe (its
  # data files as they are).
  set(texts ${PROJECT_BINARY_DIR}/windows-text)
  suite_windows_text(${texts}/README.txt ${PROJECT_SOURCE_DIR}/docs/windows/README.txt VERSION=${PROJECT_VERSION})
  suite_windows_text(${texts}/README.md ${PROJECT_SOURCE_DIR}/README.md UTF8)
  suite_windows_text(${texts}/vlxinfo-map.svg ${PROJECT_SOURCE_DIR}/docs/vlxinfo-map.svg UTF8)
  suite_windows_text(${texts}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  add_custom_target(windows_texts ALL DEPENDS ${texts}/README.txt ${texts}/README.md ${texts}/vlxinfo-map.svg
    ${texts}/LICENSE)
  install(FILES ${texts}/README.txt DESTINATION .)
  install(FILES ${texts}/README.md ${texts}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${texts}/vlxinfo-map.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  # The example's files by name, never its directory: a build of the example where it lies
  # (make -C examples) leaves programs, logs and level files there. The README lists the zip.
  foreach(file demo.bat GAME.BIN levels.txt data/BUILD.LST data/art/PALETTE.PAL data/art/TILES.CHR
      data/text/CREDITS.TXT data/text/Intro.txt)
    get_filename_component(folder examples/${file} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/examples/${file} DESTINATION ${folder})
  endforeach()
else()
  # The README with its picture of the bank map, so that what it shows is there.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/vlxinfo-map.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  set(SUITE_DEBIAN_REVISION 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(FIND "${license}" "Permission is hereby granted" grant)
  string(SUBSTRING "${license}" ${grant} -1 license)
  string(STRIP "${license}" license)
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " SUITE_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in
    ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog changelog_head LIMIT_COUNT 1)
  if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}-${SUITE_DEBIAN_REVISION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog begins with \"${changelog_head}\", "
      "not the version ${PROJECT_VERSION}-${SUITE_DEBIAN_REVISION}")
  endif()
  execute_process(COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
  # The library's packages, and the Python package's, each carry the copyright, the changelog and
  # their lintian overrides under their own name, as every Debian package does.
  set(SUITE_DEBIAN_PACKAGES "")
  if(TARGET vlxtools)
    list(APPEND SUITE_DEBIAN_PACKAGES library:libvlxtools1 development:libvlxtools-dev)
  endif()
  if(SUITE_PYTHON)
    list(APPEND SUITE_DEBIAN_PACKAGES python:python3-vlxtools)
  endif()
  foreach(pair ${SUITE_DEBIAN_PACKAGES})
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
  endforeach()
  # The library's symbols file: every function of vlxtools.h, at the version that brought it.
  # Its control files: the symbols file (every function of vlxtools.h, at the version that brought
  # it), the ldconfig trigger, and maintainer scripts that do nothing, in place of CPack's, which
  # would call ldconfig themselves.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libvlxtools1.symbols ${PROJECT_BINARY_DIR}/debian/library/symbols COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/libvlxtools1.triggers ${PROJECT_BINARY_DIR}/debian/library/triggers COPYONLY)
  foreach(script postinst postrm)
    file(COPY_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/libvlxtools1.maintscript ${PROJECT_BINARY_DIR}/debian/library/${script})
    file(CHMOD ${PROJECT_BINARY_DIR}/debian/library/${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${SUITE_DEBIAN_REVISION})
endif()

# The tools' package holds the programs and their documents (the component "tools"); the C
# library's components ("library", "development") and the Python package's ("python") are packages
# of their own (below), each made where its component is.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};tools;/")
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvane")
set(CPACK_PACKAGE_CONTACT "Tessarel data tools maintainers <maintainers@tessarel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line tools that prepare the data of the Tessarel puzzle game")
# The long description, wrapped as Debian wants it: lines under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Build tools for the data of the Tessarel puzzle game, rebuilt for Linux\n"
  "from a DOS-era toolchain: vlxbuild packs the files of a build list into a\n"
  "banked VLX image, vlxpatch writes an image into the game binary at an\n"
  "offset, headcopy copies the head of a file, lvlcarve splits a level pack\n"
  "into numbered level files, and lvlmerge compresses them with apack, the\n"
  "level compressor, and joins them into one file the game reads; vlxinfo\n"
  "shows what images and joined level files hold: list, bank map, extract,\n"
  "check, dependency rules for make, levels, cat and diff.\n"
  "\n"
  "The five DOS-era tools keep the console texts, exit statuses and file\n"
  "formats of the tools they replace, so existing build scripts keep working.\n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The programs need only the C library: each carries the C++ runtime linked in (see
# suite_program_runtime in cmake/ToolSuite.cmake). dpkg-shlibdeps finds its exact version where it is
# installed; without it the package is named plainly.
find_program(SUITE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SUITE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

# The Windows build: `cpack -G ZIP` gives the seven .exe files in bin/, README.txt, the pages as
# text, the README, the license and the examples.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Every component: the programs and the C library (vlxtools.dll, its import library, the header).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()

# One Debian package a component: vlxtools (the programs), libvlxtools1 (the shared library),
# libvlxtools-dev (the header, the static library, the link and the pkg-config file) and
# python3-vlxtools (the Python package for Debian's python3).
if(NOT WIN32 AND SUITE_DEBIAN_PACKAGES)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
  set(CPACK_COMPONENTS_ALL tools library development)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_DEBIAN_TOOLS_FILE_NAME DEB-DEFAULT)
  # CPack puts the project's summary before every package's description; each package has its own.
  string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n" "${CPACK_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvlxtools1)
  set(CPACK_DEBIAN_LIBRARY_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  string(CONCAT CPACK_DEBIAN_LIBRARY_DESCRIPTION "library of the Tessarel data tools: images, level files and the codec\n"
    "The library gives C programs what the Tessarel data tools do, on bytes in\n"
    "memory and byte for byte the tools' results: VLX images built and read,\n"
    "level packs carved, level files compressed and joined, joined files read.\n"
    "\n"
    "This package holds the shared library libvlxtools.so.1.")
  # The shlibs file (of the only package with a shared library) and the control files above.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/library/symbols
    ${PROJECT_BINARY_DIR}/debian/library/triggers ${PROJECT_BINARY_DIR}/debian/library/postinst
    ${PROJECT_BINARY_DIR}/debian/library/postrm)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvlxtools-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvlxtools1 (= ${PROJECT_VERSION}-${SUITE_DEBIAN_REVISION})")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
  string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "library of the Tessarel data tools: development files\n"
    "The library gives C programs what the Tessarel data tools do, on bytes in\n"
    "memory and byte for byte the tools' results: VLX images built and read,\n"
    "level packs carved, level files compressed and joined, joined files read.\n"
    "\n"
    "This package holds the C header vlxtools.h, the static library and the\n"
    "pkg-config file (pkg-config --cflags --libs vlxtools).")

  if(SUITE_PYTHON)
    list(APPEND CPACK_COMPONENTS_ALL python)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-vlxtools)
    set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
    # The module is built for the one Python version of the build (3.11 on Debian 12).
    string(REPLACE "." ";" python_version ${SUITE_PYTHON_VERSION})
    list(GET python_version 0 major)
    list(GET python_version 1 minor)
    math(EXPR next "${minor} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${major}.${minor}~), python3 (<< ${major}.${next})")
    string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION "Python package of the Tessarel data tools (vlxtools)\n"
      "The module vlxtools gives Python scripts what the Tessarel data tools do,\n"
      "on bytes in memory and byte for byte the tools' results: vlxtools.image\n"
      "builds, reads and checks VLX images, vlxtools.levels carves level packs\n"
      "and joins and reads level files, vlxtools.apack compresses levels.")
  endif()
endif()

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/demo-out/")

include(CPack)
