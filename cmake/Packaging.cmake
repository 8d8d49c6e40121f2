# Debian packages of the build (scripts/package runs CPack on it): the program, the library,
# its development files and its command-line tool, each an install component of its own.
include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_app_id com.tovra.Vistello)

# Manual pages and change logs are shipped compressed, without a time stamp, so that
# a package built twice is the same.
function(vistello_gzip_install source destination component)
  get_filename_component(_name ${source} NAME)
  set(_gz ${CMAKE_BINARY_DIR}/packaging/${component}/${_name}.gz)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/${component})
  # Made when the build is configured (and again when the source changes), so that an
  # install needs no build step of its own.
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${_gz} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${_gz} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# Every package carries its copyright file and change log.
set(_components libnolmak1 libnolmak-dev nolmak-tools)
if(VISTELLO_BUILD_APP)
  list(PREPEND _components vistello)
endif()
foreach(_component IN LISTS _components)
  install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_component} COMPONENT ${_component})
  vistello_gzip_install(${_pkg}/changelog ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_component} ${_component})
endforeach()

if(VISTELLO_BUILD_APP)
  install(FILES ${_pkg}/${_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT vistello)
  install(FILES ${_pkg}/${_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT vistello)
  install(FILES ${_pkg}/${_app_id}.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT vistello)
  install(FILES ${_pkg}/completions/vistello-cli
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT vistello)
  vistello_gzip_install(${PROJECT_SOURCE_DIR}/docs/man/vistello.1 ${CMAKE_INSTALL_MANDIR}/man1 vistello)
  vistello_gzip_install(${PROJECT_SOURCE_DIR}/docs/man/vistello-cli.1 ${CMAKE_INSTALL_MANDIR}/man1 vistello)
endif()
install(FILES ${_pkg}/completions/nolmak
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT nolmak-tools)
vistello_gzip_install(${PROJECT_SOURCE_DIR}/docs/man/nolmak.1 ${CMAKE_INSTALL_MANDIR}/man1 nolmak-tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistello)
set(CPACK_PACKAGE_VENDOR "TOVRA")
set(CPACK_PACKAGE_CONTACT "Vistello developers <vistello@tovra.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL vistello libnolmak1 libnolmak-dev nolmak-tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# A component's dependencies on other components become Depends on their packages.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The tool links the library of this very build: dpkg-shlibdeps finds it here, and the
# dependency on its package comes from the component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/sdk/front)

set(CPACK_DEBIAN_VISTELLO_PACKAGE_NAME vistello)
set(CPACK_DEBIAN_VISTELLO_PACKAGE_SECTION net)
# Vistello loads the library by name at run time, which dpkg-shlibdeps cannot see.
set(CPACK_COMPONENT_VISTELLO_DEPENDS libnolmak1)
# The address check sends its ICMP echo through ping where the system allows no ping socket;
# Qt's own catalogues give the standard buttons and file dialogs in the user's language.
set(CPACK_DEBIAN_VISTELLO_PACKAGE_RECOMMENDS "putty-tools, iputils-ping, qt6-translations-l10n")
set(CPACK_COMPONENT_VISTELLO_DESCRIPTION
  "set-up tool for TOVRA ANPR cameras\nVistello finds KORDEX, KORDEX V2 and KIVO number-plate-recognition cameras\non the network attached to the PC, lists them in one table, changes their\nnetwork settings, reboots them, opens their web page and updates their\nfirmware.\n\nThis package holds the desktop program vistello and vistello-cli, which runs\nthe same commands from a terminal.")

set(CPACK_DEBIAN_LIBNOLMAK1_PACKAGE_NAME libnolmak1)
set(CPACK_DEBIAN_LIBNOLMAK1_PACKAGE_SECTION libs)
# Its shlibs file lets dpkg-shlibdeps of other packages depend on it; the trigger runs
# ldconfig once for all packages with libraries that a run of dpkg installed.
set(CPACK_DEBIAN_LIBNOLMAK1_PACKAGE_CONTROL_EXTRA ${_pkg}/libnolmak1/triggers)
set(CPACK_DEBIAN_LIBNOLMAK1_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBNOLMAK1_DESCRIPTION
  "camera SDK for KORDEX V2 ANPR cameras\nlibnolmak speaks NTCP to KORDEX V2 number-plate-recognition cameras: it\nfinds them, reads their information, changes their network settings,\nreboots them and updates their firmware, through C functions and a C++ class.\n\nThis package holds the shared library.")

set(CPACK_DEBIAN_LIBNOLMAK-DEV_PACKAGE_NAME libnolmak-dev)
set(CPACK_DEBIAN_LIBNOLMAK-DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_LIBNOLMAK-DEV_DEPENDS libnolmak1)
set(CPACK_COMPONENT_LIBNOLMAK-DEV_DESCRIPTION
  "camera SDK for KORDEX V2 ANPR cameras - development files\nlibnolmak speaks NTCP to KORDEX V2 number-plate-recognition cameras: it\nfinds them, reads their information, changes their network settings,\nreboots them and updates their firmware, through C functions and a C++ class.\n\nThis package holds the headers, the CMake package and the pkg-config file.")

set(CPACK_DEBIAN_NOLMAK-TOOLS_PACKAGE_NAME nolmak-tools)
set(CPACK_DEBIAN_NOLMAK-TOOLS_PACKAGE_SECTION net)
set(CPACK_COMPONENT_NOLMAK-TOOLS_DEPENDS libnolmak1)
set(CPACK_COMPONENT_NOLMAK-TOOLS_DESCRIPTION
  "command-line tool for KORDEX V2 ANPR cameras\nThe nolmak tool finds KORDEX V2 number-plate-recognition cameras, shows\ntheir information, changes their network settings, reboots them and updates\ntheir firmware from the shell, through the camera SDK libnolmak.")

# The packages take what the build made; scripts/package builds the targets they need.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
