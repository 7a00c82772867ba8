# cmake --install (DESTDIR honoured) and cpack's .deb. The programs go to
# bin, the sound library to a directory of its own that the game finds
# through its run path, the baked data to share/dworpatron, and the desktop
# files, icons and metainfo to their usual places.
set(dworp_private_libdir ${CMAKE_INSTALL_LIBDIR}/dworpatron)
file(RELATIVE_PATH dworp_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${dworp_private_libdir})
set(dworp_desktop_dir ${CMAKE_SOURCE_DIR}/platform/desktop)

set_target_properties(dworpatron PROPERTIES INSTALL_RPATH "$ORIGIN/${dworp_lib_from_bin}")
install(TARGETS dworpatron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS fsound LIBRARY DESTINATION ${dworp_private_libdir} NAMELINK_SKIP)
install(DIRECTORY ${DWORP_BIN_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dworpatron
  PATTERN hiscore.dat EXCLUDE
  PATTERN storyscore.dat EXCLUDE)
# The lists as baked, not as played in the build directory.
install(FILES ${DWORP_DEFAULT_SCORES_DIR}/hiscore.dat ${DWORP_DEFAULT_SCORES_DIR}/storyscore.dat
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dworpatron)
install(DIRECTORY ${DWORP_ICONS_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${dworp_desktop_dir}/org.dworpatron.Dworpatron.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dworp_desktop_dir}/org.dworpatron.Dworpatron.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(TARGET dworpsetup)
  install(TARGETS dworpsetup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${dworp_desktop_dir}/org.dworpatron.DworpSetup.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dworpatron)
set(CPACK_PACKAGE_VENDOR "Dworpatron developers")
set(CPACK_PACKAGE_CONTACT "Dworpatron developers <dworpatron@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D falling-pairs puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Pairs of coloured dworps fall into a well; four or more of one colour\n\
touching shrink away and chains pay combos. Play alone, in timed story\n\
levels, or against a friend on a split screen. Comes with DworpSetup, a\n\
small dialog for the game's settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by SDL at run time, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
