# Build conventions shared by every target of the project.

set(KARVO_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Compile options every project target gets: C++20, warnings as errors and,
# for Windows, the XP-compatible API level and a fully static runtime.
function(karvo_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports false -Wrestrict overlaps inside std::string's
    # operator+ at -O3 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_include_directories(${target} PUBLIC ${KARVO_ROOT})
  if(WIN32)
    target_compile_definitions(${target} PUBLIC
      _WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0600
      WIN32_LEAN_AND_MEAN NOMINMAX)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  if(KARVO_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KARVO_FUZZ)
    target_compile_options(${target} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A portable static library: no Windows header may appear in its sources.
function(karvo_portable_library target)
  add_library(${target} STATIC ${ARGN})
  karvo_defaults(${target})
endfunction()

# A Windows program; KIND is GUI or CONSOLE. The subsystem version comes
# from the toolchain file (5.01 for the 32-bit deliverables).
function(karvo_windows_program target kind)
  add_executable(${target} ${ARGN})
  karvo_defaults(${target})
  if(kind STREQUAL "GUI")
    set(subsystem windows)
  else()
    set(subsystem console)
  endif()
  target_link_options(${target} PRIVATE
    -Wl,--subsystem,${subsystem}:${KARVO_WINDOWS_SUBSYSTEM_VERSION}
    -Wl,--major-os-version,5 -Wl,--minor-os-version,1)
  if(kind STREQUAL "GUI")
    target_link_options(${target} PRIVATE -mwindows)
  endif()
endfunction()

# The product's version and names: the one place they are set. Every
# Windows program carries them in its version information (the main window's
# status bar and version label and the About box read them from there), the
# installer gets them as defines, and the deliverables check compares all of
# them with these.
set(KARVO_VERSION_MAJOR 4)
set(KARVO_VERSION_MINOR 0)
set(KARVO_VERSION_PATCH 0)
set(KARVO_VERSION "${KARVO_VERSION_MAJOR}.${KARVO_VERSION_MINOR}.${KARVO_VERSION_PATCH}")
# What the windows show: "KARVO ANTI VIRUS 4.0".
set(KARVO_DISPLAY_VERSION "${KARVO_VERSION_MAJOR}.${KARVO_VERSION_MINOR}")
set(KARVO_PRODUCT_NAME "KARVO ANTI VIRUS")
set(KARVO_COMPANY_NAME "KARVO Labs")
set(KARVO_LEGAL_NOTICE "Copyright (C) 2013 KARVO Labs")

# Gives a Windows program its version information (a VERSIONINFO resource
# compiled by the toolchain's windres): the product's names and version, the
# program's own description and file name.
function(karvo_version_resource target description file_name)
  set(KARVO_RC_DESCRIPTION "${description}")
  set(KARVO_RC_FILE_NAME "${file_name}")
  set(KARVO_RC_INTERNAL_NAME "${target}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.o)
  configure_file(${KARVO_ROOT}/cmake/version.rc.in ${rc} @ONLY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${object}
    DEPENDS ${rc}
    COMMENT "Compiling the version information of ${target}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()

# A command-line tool built both natively and for Windows.
function(karvo_tool target)
  if(WIN32)
    karvo_windows_program(${target} CONSOLE ${ARGN})
    karvo_version_resource(${target} "KARVO Anti Virus ${target}" "${target}.exe")
  else()
    add_executable(${target} ${ARGN})
    karvo_defaults(${target})
  endif()
endfunction()

# The Wine test session shared by the Windows tests of one ctest run.
set(KARVO_WINE_STATE ${CMAKE_BINARY_DIR}/wine-session.env)
function(karvo_wine_session_tests)
  add_test(NAME wine_session_start
    COMMAND ${KARVO_ROOT}/tests/wine/session.sh start ${KARVO_WINE_STATE})
  add_test(NAME wine_session_stop
    COMMAND ${KARVO_ROOT}/tests/wine/session.sh stop ${KARVO_WINE_STATE})
  set_tests_properties(wine_session_start PROPERTIES
    FIXTURES_SETUP wine_session LABELS wine TIMEOUT 600)
  set_tests_properties(wine_session_stop PROPERTIES
    FIXTURES_CLEANUP wine_session LABELS wine TIMEOUT 120)
endfunction()

# A GoogleTest binary. Natively its cases are registered one by one; a
# Windows test binary is run whole under Wine in the test session's prefix
# (tests/wine). Options: LIBS <targets>, LABELS <labels>, FILES <paths or
# generator expressions of programs the test needs beside it in the prefix>,
# SERIAL (runs alone: changes state that other tests see).
function(karvo_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS;FILES;INCLUDES" ${ARGN})
  if(KARVO_ONE_TEST_PROGRAM)
    # Only collected here; karvo_one_test_program() makes the program.
    set(sources "")
    foreach(source IN LISTS T_SOURCES)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND sources "${source}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KARVO_ONE_TEST_SOURCES ${sources})
    set_property(GLOBAL APPEND PROPERTY KARVO_ONE_TEST_LIBS ${T_LIBS})
    set_property(GLOBAL APPEND PROPERTY KARVO_ONE_TEST_INCLUDES ${T_INCLUDES})
    return()
  endif()
  if(WIN32)
    # With the product's version information, as the programs have it: the
    # windows under test read it from their own process.
    karvo_windows_program(${name} CONSOLE ${T_SOURCES})
    karvo_version_resource(${name} "KARVO Anti Virus test ${name}" "${name}.exe")
  else()
    add_executable(${name} ${T_SOURCES})
    karvo_defaults(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  if(WIN32)
    add_test(NAME ${name}
      COMMAND ${KARVO_ROOT}/tests/wine/run.sh ${KARVO_WINE_STATE}
              $<TARGET_FILE:${name}> ${T_FILES})
    set_tests_properties(${name} PROPERTIES
      FIXTURES_REQUIRED wine_session LABELS "wine;${T_LABELS}" TIMEOUT 300)
    if(T_SERIAL)
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  else()
    include(GoogleTest)
    set(prefix "")
    if(KARVO_SANITIZE)
      set(prefix "sanitize.")
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${prefix}"
      PROPERTIES LABELS "native;${T_LABELS}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# With KARVO_ONE_TEST_PROGRAM (the i686 test build), karvo_test() collects
# the sources and libraries of each test program and this makes them one
# program `name`: under the emulator a program's start takes most of a
# minute, its tests little.
function(karvo_one_test_program name)
  get_property(sources GLOBAL PROPERTY KARVO_ONE_TEST_SOURCES)
  get_property(libs GLOBAL PROPERTY KARVO_ONE_TEST_LIBS)
  get_property(includes GLOBAL PROPERTY KARVO_ONE_TEST_INCLUDES)
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES libs)
  karvo_windows_program(${name} CONSOLE ${sources})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main)
  if(includes)
    list(REMOVE_DUPLICATES includes)
    target_include_directories(${name} PRIVATE ${includes})
  endif()
endfunction()
