# Where cmake --install and the .deb put things, relative to the install
# prefix. Debian's layout for games by default: the programs in games/, the
# data in share/games/dworpatron, the sound library in lib/games/dworpatron.
# Relative, so that the installed tree can move as a whole: the game finds
# its data and its library from its own place.
set(DWORP_INSTALL_BINDIR games CACHE STRING "Where the programs are installed, relative to the prefix")
set(DWORP_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/games/dworpatron CACHE STRING
  "Where the game's sound library is installed, relative to the prefix")
set(DWORP_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/dworpatron CACHE STRING
  "Where the game data is installed, relative to the prefix")
foreach(dir BINDIR LIBDIR DATADIR)
  if(IS_ABSOLUTE "${DWORP_INSTALL_${dir}}")
    message(FATAL_ERROR "DWORP_INSTALL_${dir} must be relative to the install prefix: ${DWORP_INSTALL_${dir}}")
  endif()
endforeach()

# The .deb's Maintainer field and the name in its changelog.
set(DWORP_PACKAGE_MAINTAINER "Dworpatron developers <packages@dworpatron.example.org>" CACHE STRING
  "Maintainer of the .deb, as: Name <address>")
