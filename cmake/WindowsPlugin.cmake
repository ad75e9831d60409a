# Windows x64 build (see cmake/mingw-w64-x86_64.cmake): Vantrel.aex with its PiPL resource,
# the checks on its import and export tables, and a test program that loads it like the host,
# run by CTest under wine.
enable_language(RC)

set(VANTREL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(VANTREL_RES_DIR ${CMAKE_BINARY_DIR}/resources)

# --- PiPL: WritePiPL runs on the build machine, so it is built with the build machine's compiler.
find_program(VANTREL_BUILD_CXX NAMES c++ g++ clang++ REQUIRED)
set(VANTREL_WRITE_PIPL ${CMAKE_BINARY_DIR}/tools-build/WritePiPL)
add_custom_command(
  OUTPUT ${VANTREL_WRITE_PIPL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools-build
  COMMAND ${VANTREL_BUILD_CXX} -std=c++17 -Wall -Wextra -Werror
          -I${CMAKE_SOURCE_DIR} -I${CMAKE_SOURCE_DIR}/sdk
          -MD -MF ${VANTREL_WRITE_PIPL}.d
          ${CMAKE_SOURCE_DIR}/resources/WritePiPL.cpp -o ${VANTREL_WRITE_PIPL}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/WritePiPL.cpp
  DEPFILE ${VANTREL_WRITE_PIPL}.d
  COMMENT "Building WritePiPL for the build machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${VANTREL_RES_DIR}/VantrelPiPL.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTREL_RES_DIR}
  COMMAND ${VANTREL_WRITE_PIPL} windows ${VANTREL_RES_DIR}/VantrelPiPL.bin
  DEPENDS ${VANTREL_WRITE_PIPL}
  COMMENT "Writing the Windows PiPL"
  VERBATIM)
add_custom_target(vantrel_pipl DEPENDS ${VANTREL_RES_DIR}/VantrelPiPL.bin)

# --- The plug-in module ------------------------------------------------------------------
target_sources(Vantrel PRIVATE ${CMAKE_SOURCE_DIR}/resources/Vantrel.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/Vantrel.rc PROPERTIES
  OBJECT_DEPENDS ${VANTREL_RES_DIR}/VantrelPiPL.bin)
# windres looks for the files that an .rc names in its include directories.
target_include_directories(Vantrel PRIVATE ${VANTREL_RES_DIR})
add_dependencies(Vantrel vantrel_pipl)
set_target_properties(Vantrel PROPERTIES
  PREFIX "" SUFFIX ".aex"
  LIBRARY_OUTPUT_DIRECTORY ${VANTREL_BIN_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${VANTREL_BIN_DIR})
target_link_options(Vantrel PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(Vantrel PRIVATE shell32)

# --- GoogleTest for Windows, from the sources Debian ships ---------------------------------
set(VANTREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for the target")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VANTREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# --- wine runs the Windows programs for CTest ------------------------------------------------
find_program(VANTREL_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE})
set(VANTREL_WINE_ENV "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDLLOVERRIDES=mscoree,mshtml=")

# --- The Windows test program: loads Vantrel.aex and drives it through the simulated host ---
file(GLOB VANTREL_WIN_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
# The simulated host without its scene and image files: every host source that does not reach
# libpng or nlohmann-json, directly or through a host header.
set(VANTREL_FILE_FORMAT_INCLUDE "#include [<\"](png\\.h|nlohmann/)")
file(GLOB host_headers ${CMAKE_SOURCE_DIR}/host/*.h)
set(format_headers)
foreach(header IN LISTS host_headers)
  file(STRINGS ${header} hits REGEX "${VANTREL_FILE_FORMAT_INCLUDE}")
  if(hits)
    get_filename_component(header_name ${header} NAME)
    string(REPLACE "." "\\." header_name ${header_name})
    list(APPEND format_headers ${header_name})
  endif()
endforeach()
if(format_headers)
  list(JOIN format_headers "|" format_header_names)
  string(APPEND VANTREL_FILE_FORMAT_INCLUDE "|#include \"(${format_header_names})\"")
endif()
file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp)
set(VANTREL_WIN_HOST_SOURCES)
foreach(source IN LISTS host_sources)
  file(STRINGS ${source} hits REGEX "${VANTREL_FILE_FORMAT_INCLUDE}")
  if(NOT hits)
    list(APPEND VANTREL_WIN_HOST_SOURCES ${source})
  endif()
endforeach()
add_executable(tests_win ${VANTREL_WIN_TEST_SOURCES} ${VANTREL_WIN_HOST_SOURCES})
target_include_directories(tests_win PRIVATE
  ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/sdk ${CMAKE_SOURCE_DIR}/host ${CMAKE_SOURCE_DIR}/tests)
# The module sits beside the test program, where LoadLibrary looks first.
target_compile_definitions(tests_win PRIVATE VANTREL_PLUGIN_PATH="Vantrel.aex" _USE_MATH_DEFINES)
target_link_libraries(tests_win PRIVATE GTest::gtest GTest::gtest_main)
target_link_options(tests_win PRIVATE -static -static-libgcc -static-libstdc++)
set_target_properties(tests_win PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VANTREL_BIN_DIR})
vantrel_warnings(tests_win)
add_dependencies(tests_win Vantrel)

enable_testing()
add_test(NAME tests_win COMMAND tests_win --gtest_color=no WORKING_DIRECTORY ${VANTREL_BIN_DIR})
set_tests_properties(tests_win PROPERTIES ENVIRONMENT "${VANTREL_WINE_ENV}" TIMEOUT 300)

# The module imports only system DLLs (no mingw runtime) and exports exactly the two entry points.
find_program(VANTREL_OBJDUMP NAMES ${VANTREL_MINGW_PREFIX}-objdump x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME aex_tables
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VANTREL_OBJDUMP} -DMODULE=$<TARGET_FILE:Vantrel>
          -P ${CMAKE_SOURCE_DIR}/tests/win/CheckAexTables.cmake)
