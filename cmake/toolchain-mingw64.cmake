# Cross-build for 64-bit Windows with MinGW-w64 (the posix thread model, so
# std::thread and std::mutex work), tests run under Wine.
#
#   cmake --preset windows
#
# Programs built here run through CMAKE_CROSSCOMPILING_EMULATOR, so ctest and
# gtest_discover_tests start them under Wine. WINEPREFIX and WINEDEBUG come
# from the caller's environment (scripts/test-windows.sh sets them up).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TORIN_MINGW_TRIPLET}-windres)
# windres preprocesses with the compiler above rather than whichever
# ${TORIN_MINGW_TRIPLET}-gcc the system's alternatives name.
set(CMAKE_RC_FLAGS_INIT "--preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED")

# Libraries and headers come from the MinGW-w64 tree only; build tools from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TORIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit Wine loader. Debian keeps it out of PATH under this name.
find_program(TORIN_WINE64 NAMES wine64 wine
  PATHS /usr/lib/wine /usr/lib64/wine /usr/libexec/wine
  NO_CMAKE_FIND_ROOT_PATH)
if(TORIN_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORIN_WINE64})
endif()
