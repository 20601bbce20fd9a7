# Installs the game where a Debian user expects it, and packages it as a .deb.
include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/antipodes.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.antipodes.Antipodes.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, compressed as Debian keeps them.
set(MAN_GZ ${CMAKE_BINARY_DIR}/generated/antipodes.6.gz)
add_custom_command(
  OUTPUT ${MAN_GZ}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/antipodes.6 > ${MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/antipodes.6
  VERBATIM)
add_custom_target(antipodes_manpage ALL DEPENDS ${MAN_GZ})
install(FILES ${MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Icons in the hicolor theme, drawn by the asset generator from the game's own art.
set(ICON_SIZES 16 24 32 48 64 128 256)
set(ICON_DIR ${CMAKE_BINARY_DIR}/generated/icons)
set(ICON_FILES "")
# The generator also draws the sizes the browser page offers for installing it
# (web/page.cmake takes them from here); only the desktop's are installed.
foreach(size IN LISTS ICON_SIZES ITEMS 192 512)
  list(APPEND ICON_FILES ${ICON_DIR}/antipodes-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
  COMMAND antipodes-assetgen --icons ${ICON_DIR}
  DEPENDS antipodes-assetgen
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(antipodes_icons ALL DEPENDS ${ICON_FILES})
foreach(size IN LISTS ICON_SIZES)
  install(FILES ${ICON_DIR}/antipodes-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME antipodes.png)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/menu.png ${CMAKE_SOURCE_DIR}/docs/match.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME antipodes)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Antipodes developers <antipodes@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based artillery duel on both sides of the ground")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "turn-based artillery duel on both sides of the ground\n One team walks on top of the ground with gravity down, the other inside it,\n upside down, with gravity up. For one or two players, with a computer\n opponent and an attract mode.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The mixer is opened at run time, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
