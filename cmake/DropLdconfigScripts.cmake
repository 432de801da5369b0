# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives a package postinst and postrm scripts that call ldconfig whenever it holds a
# shared object below /usr/lib, including libzaltro.so in the private /usr/lib/zaltro,
# which the loader's cache never lists (the programs open it by its full path). Debian
# forbids such calls (lintian: maintscript-calls-ldconfig), so each package is unpacked and
# packed again without the two scripts, provided they hold nothing but that call.
find_program(DPKG_DEB dpkg-deb REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(name ${package} NAME)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  set(dropped "")
  foreach(script postinst postrm)
    set(file ${tree}/DEBIAN/${script})
    if(NOT EXISTS ${file})
      continue()
    endif()
    file(READ ${file} text)
    # What is left once the shell boilerplate and the ldconfig call are taken out.
    string(REGEX REPLACE "#![^\n]*\n" "" rest "${text}")
    string(REGEX REPLACE "(set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi)" "" rest "${rest}")
    string(STRIP "${rest}" rest)
    if(NOT rest STREQUAL "")
      message(FATAL_ERROR "${name}: ${script} does more than call ldconfig:\n${text}")
    endif()
    file(REMOVE ${file})
    list(APPEND dropped ${script})
  endforeach()

  if(dropped)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "${name}: dropped the ldconfig scripts (${dropped})")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
