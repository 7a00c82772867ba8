# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# cpack's debug-symbol package (.ddeb) lists its files in md5sums under the
# paths of cpack's staging directory, which dpkg cannot check, marks the
# debug files executable and has no documentation directory. Rebuild it as
# Debian's own -dbgsym packages are: md5sums by installed path, plain debug
# files, and its documentation directory a link to the main package's.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  get_filename_component(name ${package} NAME)
  string(REGEX REPLACE "_.*" "" package_name ${name})
  string(REGEX REPLACE "-dbgsym$" "" main_name ${package_name})
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repaired-${package_name})
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE contents LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  list(SORT contents)
  set(sums "")
  foreach(path ${contents})
    file(CHMOD ${tree}/${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${tree}/${path} sum)
    string(APPEND sums "${sum}  ${path}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${main_name} ${tree}/usr/share/doc/${package_name} SYMBOLIC)

  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
