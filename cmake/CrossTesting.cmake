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
if(SUITE_WINE_PREFIX AND NOT EXISTS ${SUITE_WINE_PREFIX}/system.reg)
  message(STATUS "Making the wine prefix ${SUITE_WINE_PREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd.exe /c exit 0 RESULT_VARIABLE made
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "wine could not make its prefix in ${SUITE_WINE_PREFIX} (status ${made})")
  endif()
endif()
