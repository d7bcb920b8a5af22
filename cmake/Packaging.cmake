# Installs the exercise like any desktop program (the binary, its menu entry, icons and catalogue entry) and
# describes its Debian package; the development programs and tests have no install rules and stay out.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(DORVELIN_APP_ID org.dorvelin.Exercise)

install(TARGETS dorvelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DORVELIN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${DORVELIN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Who answers for the package; a distributor building it sets their own, as Debian's tools read it.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(dorvelin_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(dorvelin_default_maintainer "Dorvelin developers <maintainers@dorvelin.org>")
endif()
set(DORVELIN_MAINTAINER "${dorvelin_default_maintainer}" CACHE STRING "Maintainer of the Debian package: Name <address>")

# The documents every Debian package carries: its licence, its history and the manual page, the last two
# compressed as Debian's tools do it (no time stamp, so the package builds the same twice).
set(dorvelin_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/dorvelin)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/dorvelin.1 ${CMAKE_BINARY_DIR}/packaging/dorvelin.1 @ONLY)
foreach(doc changelog dorvelin.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/${doc} > ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${doc} VERBATIM)
endforeach()
add_custom_target(dorvelin_documents ALL
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${dorvelin_doc_dir})
install(FILES ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME dorvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exercise for primary-school children in handling files and folders")
set(CPACK_PACKAGE_DESCRIPTION
  "In a full-screen 800x600 window the child works in a pretend file manager:\n"
  "creating, renaming, selecting, copying, moving and deleting files and folders\n"
  "with the menus, hot keys and the mouse. The results of every child are kept\n"
  "in a workbook the teacher can open, save elsewhere or print.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${DORVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DORVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://dorvelin.org/")
# Files and folders get the modes Debian's own packages have, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps adds the libraries the binary really links; the fonts are data the program opens at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
include(CPack)
