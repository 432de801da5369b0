# Installed layout: bin/zaltro, bin/zaltro-cli, lib/zaltro/libzaltro.so (both programs look
# for the library at ../lib/zaltro relative to themselves, so any prefix works), and the
# desktop integration files under share/.
#
# Two components, which CPack packs as two Debian packages: "cli" (zaltro-cli, the
# companion library, zaltro-cli(1); no Qt) and "editor" (zaltro and its desktop files).
set(ZALTRO_LIB_SUBDIR lib/zaltro)
set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${CMAKE_BINARY_DIR}/share)

install(TARGETS zaltro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS zaltro_companion LIBRARY DESTINATION ${ZALTRO_LIB_SUBDIR} NAMELINK_SKIP
        COMPONENT cli)
if(ZALTRO_GUI)
  install(TARGETS zaltro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT editor)
endif()

# Manual pages, compressed as Debian wants them (-n: no name or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
function(zaltro_gzip source output)
  get_filename_component(plain ${output} NAME_WLE)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${plain}
    COMMAND ${GZIP_PROGRAM} -9nf ${folder}/${plain}
    DEPENDS ${source} VERBATIM)
endfunction()
zaltro_gzip(${data}/man/zaltro.1 ${generated}/man/man1/zaltro.1.gz)
zaltro_gzip(${data}/man/zaltro-cli.1 ${generated}/man/man1/zaltro-cli.1.gz)

# The desktop file and the MIME package come from the code the editor registers a user
# with. They are made at build time for the configured prefix and installed as files, so
# that they appear in install_manifest.txt and in the packages like every other file.
add_custom_command(
  OUTPUT ${generated}/applications/zaltro.desktop ${generated}/mime/packages/zaltro-hog.xml
  COMMAND write_desktop_files ${CMAKE_INSTALL_FULL_BINDIR} ${generated}
  DEPENDS write_desktop_files VERBATIM)

# Debian's changelog and copyright, one of each in each package's documentation folder, and
# the one lintian override, whose reason is in the file.
# The changelog is the project's own (data/debian/changelog), whole.
zaltro_gzip(${data}/debian/changelog ${generated}/debian/changelog.Debian.gz)

add_custom_target(zaltro_install_files ALL DEPENDS
  ${generated}/man/man1/zaltro.1.gz ${generated}/man/man1/zaltro-cli.1.gz
  ${generated}/applications/zaltro.desktop ${generated}/mime/packages/zaltro-hog.xml
  ${generated}/debian/changelog.Debian.gz)

function(zaltro_package_docs component package)
  install(FILES ${data}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component})
  # Debian's own record; a plain "cmake --install" leaves it out.
  install(FILES ${generated}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${data}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
zaltro_package_docs(cli zaltro-cli)
install(FILES ${generated}/man/man1/zaltro-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT cli)
# Shell completions, where each shell looks for those of installed programs.
install(FILES ${data}/completion/zaltro-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zaltro-cli
        COMPONENT cli)
install(FILES ${data}/completion/_zaltro-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT cli)
install(FILES ${data}/completion/zaltro-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT cli)

if(ZALTRO_GUI)
  zaltro_package_docs(editor zaltro)
  install(FILES ${generated}/man/man1/zaltro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT editor)
  install(FILES ${generated}/applications/zaltro.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT editor)
  install(FILES ${generated}/mime/packages/zaltro-hog.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT editor)
  # "cmake --install --prefix P" (or CPack's /usr) may differ from the configured prefix:
  # then the installed desktop file is written again to start P/bin/zaltro.
  install(CODE "
    set(zaltro_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(NOT IS_ABSOLUTE \"\${zaltro_prefix}\")
      get_filename_component(zaltro_prefix \"\${zaltro_prefix}\" ABSOLUTE)
    endif()
    if(NOT zaltro_prefix STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
      execute_process(
        COMMAND \"$<TARGET_FILE:write_desktop_files>\"
                \"\${zaltro_prefix}/${CMAKE_INSTALL_BINDIR}\"
                \"\$ENV{DESTDIR}\${zaltro_prefix}/${CMAKE_INSTALL_DATADIR}\"
        RESULT_VARIABLE zaltro_rc)
      if(NOT zaltro_rc EQUAL 0)
        message(FATAL_ERROR \"writing the desktop file for \${zaltro_prefix} failed\")
      endif()
      message(STATUS \"Desktop file written for \${zaltro_prefix}/${CMAKE_INSTALL_BINDIR}/zaltro\")
    endif()
  " COMPONENT editor)
  install(FILES ${data}/org.zaltro.zaltro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT editor)
  install(FILES ${data}/icons/zaltro.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT editor)
  foreach(size 48 256)
    install(FILES ${data}/icons/zaltro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME zaltro.png COMPONENT editor)
  endforeach()
endif()

# Debian packages: build-package/zaltro-cli_<version>_<arch>.deb and zaltro_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(ZALTRO_GUI)
  list(APPEND CPACK_COMPONENTS_ALL editor)
endif()
set(CPACK_PACKAGE_NAME zaltro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZALTRO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE zaltro)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZALTRO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME zaltro-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CLI_DESCRIPTION "Descent 1 and 2 HOG archives, mission files and TXB texts from a terminal
zaltro-cli lists, extracts, adds, removes, renames and sorts the entries of
Descent HOG archives, creates new ones, shows and checks the mission files
beside them, and converts the game's encoded TXB texts to plain text and back.
It reports what the game would refuse or read differently.
.
This package also holds the TXB library that the zaltro editor loads.")
set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME zaltro)
# Not "games": Debian keeps that section for games, whose programs lie in /usr/games
# (lintian: package-section-games-but-contains-no-game). Zaltro edits game data files;
# it is a tool in /usr/bin, as the other game-data editors are.
set(CPACK_DEBIAN_EDITOR_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_EDITOR_DESCRIPTION "Editor for Descent 1 and 2 HOG archives and mission files
Zaltro opens Descent HOG archives, adds, extracts, deletes, renames and sorts
their entries and writes a new archive with a backup of the old one. It edits
the .msn and .mn2 mission files beside an archive and converts the game's
encoded TXB briefings to plain text and back. It registers itself as the
opener of .hog files.")
# The companion library is in zaltro-cli; the window system plugins are a package of their own.
set(CPACK_DEBIAN_EDITOR_PACKAGE_DEPENDS
    "zaltro-cli (= ${PROJECT_VERSION}-${ZALTRO_DEB_RELEASE}), qt6-qpa-plugins")
# libfile-mimeinfo-perl: xdg-mime and xdg-open outside a desktop session find the HOG type
# through it (else they ask file(1), which knows nothing of it).
set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, libfile-mimeinfo-perl")
# CPack adds maintainer scripts that run ldconfig for any library below /usr/lib, even one
# in a private folder the loader never searches; they are dropped once the packages exist.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DropLdconfigScripts.cmake)
include(CPack)
