# cmake --install (DESTDIR honoured) and cpack's .deb, in the layout of
# cmake/InstallLayout.cmake: the programs, the sound library in a directory
# of its own that the game finds through its run path, the baked data; the
# desktop files, icons and metainfo in their usual places; manual pages and
# the package's copyright and changelog.
file(RELATIVE_PATH dworp_lib_from_bin /${DWORP_INSTALL_BINDIR} /${DWORP_INSTALL_LIBDIR})
set(dworp_desktop_dir ${CMAKE_SOURCE_DIR}/platform/desktop)
set(dworp_docs_dir ${CMAKE_INSTALL_DATADIR}/doc/dworpatron)

set_target_properties(dworpatron PROPERTIES INSTALL_RPATH "$ORIGIN/${dworp_lib_from_bin}")
# Everything resolved at start-up, so that the relocations can be read-only.
set(dworp_installed_targets dworpatron fsound dworpmeet)
if(TARGET dworpsetup)
  list(APPEND dworp_installed_targets dworpsetup)
endif()
foreach(target ${dworp_installed_targets})
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
endforeach()

install(TARGETS dworpatron RUNTIME DESTINATION ${DWORP_INSTALL_BINDIR})
# The meeting service and its systemd unit, for whoever runs one.
install(TARGETS dworpmeet RUNTIME DESTINATION ${DWORP_INSTALL_BINDIR})
set(DWORP_MEET_BINARY ${CMAKE_INSTALL_PREFIX}/${DWORP_INSTALL_BINDIR}/dworpmeet)
configure_file(${CMAKE_SOURCE_DIR}/server/meet/dworpmeet.service.in ${CMAKE_BINARY_DIR}/dworpmeet.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dworpmeet.service DESTINATION lib/systemd/system)
install(TARGETS fsound LIBRARY DESTINATION ${DWORP_INSTALL_LIBDIR} NAMELINK_SKIP)
install(DIRECTORY ${DWORP_BIN_DIR}/data/ DESTINATION ${DWORP_INSTALL_DATADIR}
  PATTERN hiscore.dat EXCLUDE
  PATTERN storyscore.dat EXCLUDE
  PATTERN *.dat.lock EXCLUDE
  PATTERN replays EXCLUDE)
# The lists as baked, not as played in the build directory.
install(FILES ${DWORP_DEFAULT_SCORES_DIR}/hiscore.dat ${DWORP_DEFAULT_SCORES_DIR}/storyscore.dat
  DESTINATION ${DWORP_INSTALL_DATADIR})
install(DIRECTORY ${DWORP_ICONS_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${dworp_desktop_dir}/org.dworpatron.Dworpatron.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dworp_desktop_dir}/org.dworpatron.Dworpatron.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(TARGET dworpsetup)
  install(TARGETS dworpsetup RUNTIME DESTINATION ${DWORP_INSTALL_BINDIR})
  install(FILES ${dworp_desktop_dir}/org.dworpatron.DworpSetup.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# Manual pages and the Debian changelog, filled in with the version, the
# layout and the maintainer, and compressed as Debian wants them (-n: no
# name or time stamp, so the same sources give the same bytes).
set(dworp_docs_build_dir ${CMAKE_BINARY_DIR}/docs)
set(dworp_compressed_docs)
foreach(source dworpatron.6 dworpsetup.6 dworpmeet.6 debian/changelog)
  get_filename_component(name ${source} NAME)
  configure_file(${dworp_desktop_dir}/${source}.in ${dworp_docs_build_dir}/${name} @ONLY)
  add_custom_command(OUTPUT ${dworp_docs_build_dir}/${name}.gz
    COMMAND gzip -9nkf ${dworp_docs_build_dir}/${name}
    DEPENDS ${dworp_docs_build_dir}/${name}
    COMMENT "Compressing ${name}" VERBATIM)
  list(APPEND dworp_compressed_docs ${dworp_docs_build_dir}/${name}.gz)
endforeach()
add_custom_target(dworp_docs ALL DEPENDS ${dworp_compressed_docs})
install(FILES ${dworp_docs_build_dir}/dworpatron.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dworp_docs_build_dir}/dworpmeet.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET dworpsetup)
  install(FILES ${dworp_docs_build_dir}/dworpsetup.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES ${dworp_docs_build_dir}/changelog.gz ${dworp_desktop_dir}/debian/copyright DESTINATION ${dworp_docs_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dworpatron)
set(CPACK_PACKAGE_VENDOR "Dworpatron developers")
set(CPACK_PACKAGE_CONTACT "${DWORP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DWORP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D falling-pairs puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Pairs of coloured dworps fall into a well; four or more of one colour\n\
touching shrink away and chains pay combos. Play alone, in timed story\n\
levels, or against a friend on a split screen. Comes with DworpSetup, a\n\
small dialog for the game's settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs and the library go in stripped; their symbols (and debug
# information, in a build that has it) go to dworpatron-dbgsym's .ddeb.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/RepairDebugPackage.cmake)
# Loaded by SDL at run time, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
