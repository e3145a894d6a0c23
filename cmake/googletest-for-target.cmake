# GoogleTest built from source for the target, for cross-builds where no
# prebuilt library of the target exists, under the target names of FindGTest.
set(TORIN_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${TORIN_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TORIN_GOOGLETEST_SOURCE_DIR} (Debian: googletest)")
endif()
# SYSTEM keeps GoogleTest's headers out of the warnings (-Werror).
if(CMAKE_VERSION VERSION_LESS 3.25)
  message(FATAL_ERROR "Building GoogleTest for the target needs CMake 3.25 (add_subdirectory SYSTEM)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TORIN_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
