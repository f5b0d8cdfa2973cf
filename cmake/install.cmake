# Installing the game (cmake --install) and packaging it (cpack -G DEB).
# Everything lands under the install prefix: /usr for the package, ~/.local or
# any other prefix for a user's own install.

# AppStream wants a reverse-DNS id under a domain the project holds. Brevalis
# has no domain (nor a home page to name in the metainfo), so its id lies
# under no existing top-level domain, where it can clash with nobody's.
set(BREVALIS_APPSTREAM_ID "brevalis.game.brevalis" CACHE STRING "The game's AppStream component id")
# A package's maintainer is whoever builds it: empty here, cpack takes it from
# DEBFULLNAME and DEBEMAIL when it makes the package (cmake/package_maintainer.cmake).
set(BREVALIS_PACKAGE_MAINTAINER "" CACHE STRING "The package's maintainer, as \"Name <address>\"")
# The date of the current release, in the form Debian's changelog wants.
set(BREVALIS_RELEASE_DATE "Tue, 15 Dec 2026 08:00:00 +0000")

# Directories created on the way get the usual permissions whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The lobby server lies beside the game, as Debian's game servers do: anyone
# may run it, on a port above 1024 and without privilege.
install(TARGETS brevalis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(BREVALIS_PROGRAMS brevalis)
if(TARGET brevalis-server)
  install(TARGETS brevalis-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND BREVALIS_PROGRAMS brevalis-server)
endif()
if(TARGET brevalis-questions)
  install(TARGETS brevalis-questions RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND BREVALIS_PROGRAMS brevalis-questions)
endif()

# The whole generated game directory, whatever it holds.
install(DIRECTORY ${GAME_DIR}/ DESTINATION ${BREVALIS_INSTALL_DATADIR}
        PATTERN ".stamp" EXCLUDE)
install(DIRECTORY ${ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor
        PATTERN ".stamp" EXCLUDE)

set(DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(DIST_OUT ${CMAKE_BINARY_DIR}/dist)

# The lobby server's systemd unit, for a machine that runs it as a service:
# installed, never enabled (the package has no maintainer script to do so).
set(BREVALIS_SYSTEMD_UNITDIR lib/systemd/system
    CACHE PATH "Where the lobby server's systemd unit is installed, under the prefix")

# A player's build without libwebsockets has no server, nor its unit.
if(TARGET brevalis-server)
  set(BREVALIS_WITH_SERVER 1)  # a number: install scripts read TRUE as a name
else()
  set(BREVALIS_WITH_SERVER 0)
endif()

# The desktop entry and the unit name the binaries by their full path, which
# is known only once the prefix is (cmake --install --prefix, or the
# package's /usr), so they are written at install time. The unit in dist/
# names the package's path; another prefix's replaces it.
install(CODE "
  set(CMAKE_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\"
             OUTPUT_VARIABLE bindir)
  set(BREVALIS_TRYEXEC \"\${bindir}/brevalis\")
  set(BREVALIS_EXEC \"\${BREVALIS_TRYEXEC}\")
  set(server \"\${bindir}/brevalis-server\")
  if(bindir MATCHES \"[ \\t]\")  # a prefix with spaces is quoted
    set(BREVALIS_EXEC \"\\\"\${BREVALIS_EXEC}\\\"\")
    set(server \"\\\"\${server}\\\"\")
  endif()
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(entry \"\${root}/${CMAKE_INSTALL_DATAROOTDIR}/applications/brevalis.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${DIST_DIR}/brevalis.desktop.in\" \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
  if(${BREVALIS_WITH_SERVER})
    set(unit \"\${root}/${BREVALIS_SYSTEMD_UNITDIR}/brevalis-server.service\")
    message(STATUS \"Installing: \${unit}\")
    file(READ \"${DIST_DIR}/brevalis-server.service\" text)
    string(REPLACE \"ExecStart=/usr/games/brevalis-server \" \"ExecStart=\${server} \" text \"\${text}\")
    file(WRITE \"\${unit}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
  endif()
")

configure_file(${DIST_DIR}/brevalis.metainfo.xml.in ${DIST_OUT}/${BREVALIS_APPSTREAM_ID}.metainfo.xml
               @ONLY)
install(FILES ${DIST_OUT}/${BREVALIS_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The manual pages are compressed as Debian wants them; -n keeps the bytes
# the same on every build.
set(compressed)
foreach(program ${BREVALIS_PROGRAMS})
  configure_file(${DIST_DIR}/${program}.6 ${DIST_OUT}/${program}.6 @ONLY)
  list(APPEND compressed ${DIST_OUT}/${program}.6.gz)
  install(FILES ${DIST_OUT}/${program}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
foreach(gz ${compressed})
  string(REGEX REPLACE "\\.gz$" "" plain ${gz})
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9nkf ${plain} DEPENDS ${plain})
endforeach()
add_custom_target(manual ALL DEPENDS ${compressed})
install(FILES ${DIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brevalis)
# A package built outside Debian's archive closes no bug.
install(FILES ${DIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME brevalis)

# The package: cpack -G DEB in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevalis)
set(CPACK_PACKAGE_VENDOR "The Brevalis developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player arena game with quiz interludes")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "Two fighters walk, strike and throw in an arena and fight over a gold token
that earns its holder a point every second. Once a minute the fight stops for
a two-choice question that both players answer at the same time. After five
minutes the player with the most points wins. Alone, you play against the
computer.")
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
if(BREVALIS_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BREVALIS_PACKAGE_MAINTAINER})
endif()
# At packaging time: the maintainer, then the package's changelog, which names them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_maintainer.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_changelog.cmake)
set(CPACK_BREVALIS_CHANGELOG ${DIST_DIR}/changelog.Debian.in)
set(CPACK_BREVALIS_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/brevalis)
set(CPACK_BREVALIS_RELEASE_DATE ${BREVALIS_RELEASE_DATE})
include(CPack)
