# Windows x64 build (see cmake/mingw-w64-x86_64.cmake): Vantrel.aex with its PiPL resource,
# the checks on its import and export tables, and a test program that loads it like the host,
# run by CTest under wine.
enable_language(RC)

set(VANTREL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(VANTREL_RES_DIR ${CMAKE_BINARY_DIR}/resources)

# --- PiPL: WritePiPL runs on the build machine, so it is built with the build machine's compiler.
find_program(VANTREL_BUILD_CXX NAMES c++ g++ clang++ REQUIRED)
set(VANTREL_WRITE_PIPL ${CMAKE_BINARY_DIR}/tools-build/WritePiPL)
set(write_pipl_werror)
if(VANTREL_WERROR)
  set(write_pipl_werror -Werror)
endif()
add_custom_command(
  OUTPUT ${VANTREL_WRITE_PIPL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools-build
  COMMAND ${VANTREL_BUILD_CXX} -std=c++17 -Wall -Wextra ${write_pipl_werror}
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
# The simulated host without its scene and image files: every host source that reaches neither
# libpng nor nlohmann-json, directly, through a host header, or through a header whose own
# source does (its functions would be missing at link time).
file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp)
file(GLOB host_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.h)
set(bound_pattern "#include [<\"](png\\.h|nlohmann/)")
set(bound_files)
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(file IN LISTS host_sources host_headers)
    if(NOT file IN_LIST bound_files)
      file(STRINGS ${file} hits REGEX "${bound_pattern}")
      if(hits)
        list(APPEND bound_files ${file})
        get_filename_component(stem ${file} NAME_WE)
        string(APPEND bound_pattern "|#include \"${stem}\\.h\"")
        set(changed TRUE)
      endif()
    endif()
  endforeach()
endwhile()
set(VANTREL_WIN_HOST_SOURCES ${host_sources})
list(REMOVE_ITEM VANTREL_WIN_HOST_SOURCES ${bound_files})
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
