# Shared build conventions for the project's own targets.

# Headers nearly every source of ours includes, parsed once per target instead of once per
# source (ZARVO_PRECOMPILED_HEADERS=OFF turns this off).
set(ZARVO_COMMON_HEADERS
  <QString> <QObject> <QList> <QStringList> <QByteArray> <QDateTime> <QHash> <QVariant>
  <optional> <functional> <memory> <algorithm> <vector>)
# What the tests add to it: GoogleTest, GoogleMock, Qt's test helpers, files and JSON.
set(ZARVO_TEST_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy> <QFile> <QDir> <QTemporaryDir>
  <QFileInfo> <QCoreApplication> <nlohmann/json.hpp>)

# Warnings as errors on our own code.
function(zarvo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  if(ZARVO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ZARVO_COMMON_HEADERS})
  endif()
endfunction()

# Adds every direct subfolder of the current source folder that has a CMakeLists.txt,
# so a new area only needs its own folder.
function(zarvo_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zarvo_add_test(<name> LIBS <libs...> [SOURCES <files...>] [TIMEOUT <s>])
# Builds one GoogleTest binary from the given sources (default: every *.cpp in the
# current folder) with the shared test main, and registers each test with ctest.
function(zarvo_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zarvo_testmain ${ARG_LIBS})
  zarvo_target_defaults(${name})
  # Test sources are built without optimisation: GoogleTest's macros take most of a build's
  # time at -O2, and the code they drive is optimised in its own libraries.
  target_compile_options(${name} PRIVATE -O0)
  if(ZARVO_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} PRIVATE ${ZARVO_TEST_HEADERS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
