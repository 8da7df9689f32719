# Tests of a cross build: GoogleTest built from its sources for the target (Debian's googletest
# package ships them), and the wine prefix made once at configure time, before test discovery runs
# the test programs in parallel.
set(SUITE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target of a cross build")
if(NOT EXISTS ${SUITE_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "A cross build needs the GoogleTest sources in ${SUITE_GTEST_SOURCE} (package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SUITE_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest's own build names its targets GTest::gtest and GTest::gtest_main too, in newer releases.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The tests of a cross build run under an emulator (wine64 for Windows); none was found")
endif()
# The wine prefix is made, and its port names pointed away from the machine's ports, before any test
# runs wine (WinePorts.cmake); the configure step fails unless every port entry is safe.
if(SUITE_WINE_PREFIX)
  get_filename_component(wine_dir ${SUITE_WINE} DIRECTORY)
  find_program(SUITE_WINESERVER NAMES wineserver64 wineserver PATHS ${wine_dir} /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SUITE_WINESERVER)
    message(FATAL_ERROR "no wineserver beside ${SUITE_WINE}: the wine prefix's ports cannot be set between its starts")
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/WinePorts.cmake)
  suite_make_wine_ports_safe(${SUITE_WINE_PREFIX} "${CMAKE_CROSSCOMPILING_EMULATOR}" ${SUITE_WINESERVER})
endif()
