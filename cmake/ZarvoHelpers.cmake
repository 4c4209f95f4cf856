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

# One precompiled header for every library and program of ours, and one for every test binary,
# instead of one per target: each is 120 MB (250 MB with the test helpers), and a copy per target
# took 19 GB of a build folder. A target may reuse a header only when it defines every macro the
# header was built with and none that the header's code tests differently, so each shared header
# is built with the fewest definitions every user has (Qt Core; for the tests also Gui, Widgets,
# Network, Test and GoogleTest) and at the same optimisation level as its users. Every target
# compiles with -pthread (_REENTRANT, which the C library's headers test), as most already did
# through the libraries they link.
function(zarvo_add_shared_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;OPTIONS;DEFINITIONS" ${ARGN})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Holds the precompiled header that the other targets reuse.\n")
  endif()
  add_library(${name} OBJECT ${stub})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -pthread ${ARG_OPTIONS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Qt's test module defines the test's own folders for QFINDTESTDATA, which none of our tests use;
# they differ per target and would make every target need a header of its own.
set(ZARVO_TEST_OPTIONS -O0 -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# Unity builds (ZARVO_UNITY_BUILD=ON, as the test command builds) compile each target's sources in
# batches, so a batch loads the precompiled header once and instantiates the templates its files
# share once. A source whose file-local names clash with another source of its target is listed in
# unity-build-alone.txt and built on its own.
if(ZARVO_UNITY_BUILD)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-build-alone.txt ZARVO_UNITY_ALONE)
  # A class of a source file with a member from that file's anonymous namespace is legal in a
  # source file; in a batch the source reads as a header, which GCC warns about.
  add_compile_options(-Wno-subobject-linkage)
endif()

function(zarvo_unity_batches target)
  if(NOT ZARVO_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    if(relative IN_LIST ZARVO_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

if(ZARVO_PRECOMPILED_HEADERS)
  zarvo_add_shared_pch(zarvo_pch HEADERS ${ZARVO_COMMON_HEADERS} LIBS Qt6::Core)
  # The plugin class Qt writes for each QML module and the initialiser that imports it, both built
  # as a static plugin (QT_PLUGIN, QT_STATICPLUGIN, which qplugin.h tests; and QT_DEPRECATED_WARNINGS,
  # which Qt gives plugins). Every one of them defines those and links Qt Qml.
  zarvo_add_shared_pch(zarvo_qml_plugin_pch HEADERS <QtQml/qqmlextensionplugin.h> <QtPlugin>
    LIBS Qt6::Qml DEFINITIONS QT_PLUGIN QT_STATICPLUGIN QT_DEPRECATED_WARNINGS)
endif()

# ThreadSanitizer builds: every program of ours starts child processes in a way the sanitizer
# follows (src/sanitizer/CloneAsFork.cpp). Other builds have none of it.
if(ZARVO_SANITIZER STREQUAL "thread")
  add_library(zarvo_clone_as_fork OBJECT ${CMAKE_SOURCE_DIR}/src/sanitizer/CloneAsFork.cpp)
  target_compile_options(zarvo_clone_as_fork PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(zarvo_clone_as_fork INTERFACE ${CMAKE_DL_LIBS})
endif()

# zarvo_target_defaults(<target> [OWN_PCH] [PCH <shared header target>])
# Warnings as errors on our own code, and the shared precompiled header (zarvo_pch unless PCH
# names another). OWN_PCH gives the target a header of its own, for targets built with flags
# the shared one was not (the fuzzers' instrumentation).
function(zarvo_target_defaults target)
  cmake_parse_arguments(ARG "OWN_PCH" "PCH" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations -pthread)
  get_target_property(type ${target} TYPE)
  if(TARGET zarvo_clone_as_fork AND type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE zarvo_clone_as_fork)
  endif()
  zarvo_unity_batches(${target})
  if(NOT ZARVO_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_OWN_PCH)
    target_precompile_headers(${target} PRIVATE ${ZARVO_COMMON_HEADERS})
  else()
    if(NOT ARG_PCH)
      set(ARG_PCH zarvo_pch)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH})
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
  zarvo_target_defaults(${name} PCH zarvo_test_pch)
  # Test sources are built without optimisation: GoogleTest's macros take most of a build's
  # time at -O2, and the code they drive is optimised in its own libraries.
  target_compile_options(${name} PRIVATE ${ZARVO_TEST_OPTIONS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The QML module targets defined in folder or below it, into out.
function(zarvo_qml_modules folder out)
  set(modules)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(uri ${target} QT_QML_MODULE_URI)
    if(uri)
      list(APPEND modules ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    zarvo_qml_modules(${child} below)
    list(APPEND modules ${below})
  endforeach()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Makes every QML module defined in folder or below it compile its QML files to byte code only
# (qmlcachegen --only-bytecode), without the C++ of the bindings and functions.
function(zarvo_qml_byte_code_only folder)
  zarvo_qml_modules(${folder} modules)
  foreach(target ${modules})
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endforeach()
endfunction()

# The sources Qt generates for each QML module are built in targets of their own, outside the
# module's batches and without a precompiled header: the plugin class (<module>plugin), the
# initialiser that imports the static plugin (<module>plugin_init) and the loader of the compiled
# QML files (<module>_qmlcache). Each includes large Qt headers and took 3 to 5 s of processor time
# alone, about 325 s over the application's modules. The plugin and its initialiser reuse
# zarvo_qml_plugin_pch; the loader is built with its module's own flags (Qt copies them), so it
# reuses the module's header. Applied to every QML module defined in folder or below it.
function(zarvo_qml_generated_sources_pch folder)
  if(NOT ZARVO_PRECOMPILED_HEADERS)
    return()
  endif()
  zarvo_qml_modules(${folder} modules)
  foreach(target ${modules})
    get_target_property(plugin ${target} QT_QML_MODULE_PLUGIN_TARGET)
    if(plugin AND NOT plugin STREQUAL target)
      foreach(generated ${plugin} ${plugin}_init)
        if(TARGET ${generated})
          target_precompile_headers(${generated} REUSE_FROM zarvo_qml_plugin_pch)
        endif()
      endforeach()
      # The plugin's moc output is included by its source, which leaves the target's moc
      # compilation file empty: loading the header for it alone would cost more than it saves.
      get_target_property(plugin_binary_dir ${plugin} BINARY_DIR)
      set_source_files_properties(${plugin_binary_dir}/${plugin}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${plugin} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    get_target_property(module_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(module_pch AND TARGET ${target}_qmlcache)
      target_precompile_headers(${target}_qmlcache REUSE_FROM ${module_pch})
    endif()
  endforeach()
endfunction()
