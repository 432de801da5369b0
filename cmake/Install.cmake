# Installed layout: bin/zaltro, bin/zaltro-cli, lib/zaltro/libzaltro.so (both programs look
# for the library at ../lib/zaltro relative to themselves, so any prefix works), and the
# desktop integration files under share/.
set(ZALTRO_LIB_SUBDIR lib/zaltro)

foreach(program zaltro zaltro-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET zaltro_companion)
  get_target_property(companion_type zaltro_companion TYPE)
  if(companion_type STREQUAL "SHARED_LIBRARY")
    install(TARGETS zaltro_companion LIBRARY DESTINATION ${ZALTRO_LIB_SUBDIR} NAMELINK_SKIP)
  endif()
endif()

# The desktop file names the installed program, so it is written at install time, when
# the prefix is known.
install(CODE "
  set(zaltro_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(NOT IS_ABSOLUTE \"\${zaltro_prefix}\")
    get_filename_component(zaltro_prefix \"\${zaltro_prefix}\" ABSOLUTE)
  endif()
  execute_process(
    COMMAND $<TARGET_FILE:write_desktop_files>
            \"\${zaltro_prefix}/${CMAKE_INSTALL_BINDIR}\"
            \"\$ENV{DESTDIR}\${zaltro_prefix}/${CMAKE_INSTALL_DATADIR}\"
    RESULT_VARIABLE zaltro_rc)
  if(NOT zaltro_rc EQUAL 0)
    message(FATAL_ERROR \"writing the desktop files failed\")
  endif()
  message(STATUS \"Installing: desktop file and MIME package\")
")

set(data ${PROJECT_SOURCE_DIR}/data)
install(FILES ${data}/zaltro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data}/man/zaltro.1 ${data}/man/zaltro-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${data}/icons/zaltro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${data}/icons/zaltro-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zaltro.png)
endforeach()

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zaltro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zaltro developers <zaltro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for Descent 1 and 2 HOG archives and mission files")
set(CPACK_PACKAGE_DESCRIPTION "Opens Descent HOG archives, adds, extracts, deletes, renames and sorts their entries, edits the .msn/.mn2 mission files beside them and converts TXB texts. Includes zaltro-cli for scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The window system plugins are a package of their own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
