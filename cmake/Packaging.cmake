# Installs the exercise like any desktop program (the binary, its menu entry, icons, catalogue entry and
# documents); the development programs and tests have no install rules and stay out. debian/ packs what this
# installs into the Debian package.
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

# The documents beside the program: the teacher's and administrator's guide, an example of the results settings
# and the manual page, compressed as Debian's tools do it (no time stamp, so the package builds the same twice).
# The Debian package's licence and history come from debian/, which debhelper installs.
set(dorvelin_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/dorvelin)
configure_file(${CMAKE_SOURCE_DIR}/packaging/dorvelin.1 ${CMAKE_BINARY_DIR}/packaging/dorvelin.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/dorvelin.1 > ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/dorvelin.1 VERBATIM)
add_custom_target(dorvelin_documents ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dorvelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/guide.ru.md DESTINATION ${dorvelin_doc_dir})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/results.conf DESTINATION ${dorvelin_doc_dir}/examples)
