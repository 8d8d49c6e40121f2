# The kit of a Windows build for integrators, libnolmak-<version>-win64.zip in the build
# folder: the DLL, its import library and module-definition file, the headers, the CMake
# package and the pkg-config file, the command-line tool, the copyright file and a README
# for Windows, under one folder of the zip's own name. Made with every build of `all`.
if(NOT TARGET nolmak OR NOT TARGET nolmak_cli)
  return()
endif()
find_program(NOLMAK_ZIP zip)
if(NOT NOLMAK_ZIP)
  message(STATUS "No zip program: the Windows kit is not packed (scripts/bootstrap test installs zip)")
  return()
endif()

get_target_property(_kit_version nolmak VERSION)
set(_kit_name libnolmak-${_kit_version}-win64)
set(_kit_zip ${CMAKE_BINARY_DIR}/${_kit_name}.zip)
file(GLOB _kit_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sdk/include/nolmak/*)
set(_kit_readme ${PROJECT_SOURCE_DIR}/packaging/windows/README-Windows.txt)
set(_kit_copyright ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(_kit_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(_kit_script ${PROJECT_SOURCE_DIR}/cmake/pack_windows_kit.cmake)

add_custom_command(OUTPUT ${_kit_zip}
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DKIT_NAME=${_kit_name} -DKIT_ZIP=${_kit_zip}
          -DREADME=${_kit_readme} -DCOPYRIGHT=${_kit_copyright} -DCHANGELOG=${_kit_changelog} -DZIP=${NOLMAK_ZIP}
          -P ${_kit_script}
  DEPENDS nolmak nolmak_cli ${_kit_headers} ${_kit_readme} ${_kit_copyright} ${_kit_changelog} ${_kit_script}
          ${CMAKE_BINARY_DIR}/cmake_install.cmake
  COMMENT "Packing ${_kit_name}.zip"
  VERBATIM)
add_custom_target(nolmak_kit ALL DEPENDS ${_kit_zip})
