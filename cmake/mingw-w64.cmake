# Cross-building the Windows programs with Debian's MinGW-w64 (the posix threads variant):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The runtime is linked statically, so the .exe files need no DLLs beside them. ctest runs the tests
# under wine64, with a wine prefix inside the build directory.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SUITE_MINGW_TARGET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SUITE_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SUITE_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${SUITE_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package puts its loader in /usr/lib/wine; the wine package adds /usr/bin/wine.
find_program(SUITE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SUITE_WINE)
  set(SUITE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${SUITE_WINE_PREFIX} WINEDEBUG=-all ${SUITE_WINE})
endif()
