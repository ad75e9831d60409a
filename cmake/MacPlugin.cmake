# macOS x86-64 bundle Vantrel.plugin. Described here for a Mac with Apple's developer tools
# (Rez makes the resource file); it cannot be built on Linux.
# The bundle holds the plug-in code and, in Contents/Resources, Vantrel.rsrc with the PiPL:
# the same properties as the Windows resource, big-endian, with the x86-64 entry point under
# 'mi64', compiled by Rez from the data statement that WritePiPL writes.
set(VANTREL_RES_DIR ${CMAKE_BINARY_DIR}/resources)

add_executable(WritePiPL ${CMAKE_SOURCE_DIR}/resources/WritePiPL.cpp)
target_include_directories(WritePiPL PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/sdk)
vantrel_warnings(WritePiPL)

find_program(VANTREL_REZ NAMES Rez PATHS /Applications/Xcode.app/Contents/Developer/usr/bin REQUIRED)
add_custom_command(
  OUTPUT ${VANTREL_RES_DIR}/VantrelPiPL.r
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTREL_RES_DIR}
  COMMAND WritePiPL mac ${VANTREL_RES_DIR}/VantrelPiPL.r
  DEPENDS WritePiPL
  VERBATIM)
add_custom_command(
  OUTPUT ${VANTREL_RES_DIR}/Vantrel.rsrc
  COMMAND ${VANTREL_REZ} -useDF -o ${VANTREL_RES_DIR}/Vantrel.rsrc ${VANTREL_RES_DIR}/VantrelPiPL.r
  DEPENDS ${VANTREL_RES_DIR}/VantrelPiPL.r
  VERBATIM)

target_sources(Vantrel PRIVATE ${VANTREL_RES_DIR}/Vantrel.rsrc)
set_source_files_properties(${VANTREL_RES_DIR}/Vantrel.rsrc PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
set_target_properties(Vantrel PROPERTIES
  BUNDLE TRUE
  BUNDLE_EXTENSION plugin
  OSX_ARCHITECTURES x86_64
  MACOSX_BUNDLE_INFO_PLIST ${CMAKE_SOURCE_DIR}/resources/Info.plist.in)
