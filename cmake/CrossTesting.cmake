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

# Wine maps COM1 and LPT1 to the machine's real serial and parallel ports. Tests write to device
# names, so every COM and LPT name of the prefix is pointed at /dev/null (wine's own Ports setting,
# which it applies when it starts), and the configure step fails unless each took.
if(SUITE_WINE_PREFIX)
  set(ports "")
  foreach(kind COM LPT)
    foreach(number RANGE 1 9)
      list(APPEND ports ${kind}${number})
    endforeach()
  endforeach()
  set(settings "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n")
  foreach(port ${ports})
    string(APPEND settings "\"${port}\"=\"/dev/null\"\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/wine-ports.reg "${settings}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} regedit /S wine-ports.reg
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} OUTPUT_QUIET ERROR_QUIET)
  get_filename_component(wine_dir ${SUITE_WINE} DIRECTORY)
  find_program(SUITE_WINESERVER NAMES wineserver64 wineserver PATHS ${wine_dir} /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(SUITE_WINESERVER)
    execute_process(COMMAND /usr/bin/env WINEPREFIX=${SUITE_WINE_PREFIX} ${SUITE_WINESERVER} -w)
  endif()
  # A new start of wine makes the links from the setting.
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd.exe /c exit 0 OUTPUT_QUIET ERROR_QUIET)
  foreach(port ${ports})
    string(TOLOWER ${port} link)
    file(READ_SYMLINK ${SUITE_WINE_PREFIX}/dosdevices/${link} target)
    if(NOT target STREQUAL "/dev/null")
      message(FATAL_ERROR "the wine prefix maps ${port} to '${target}', not /dev/null: no test may write to a real port")
    endif()
  endforeach()
endif()
