# `cmake --install` and the Debian packages (`cpack -G DEB` in the build folder).
#   <prefix>/bin                                   the programs
#   <prefix>/share/skitterax/assets                the data files, found from the programs' own
#                                                  folder (platform::defaultAssetPath)
#   <prefix>/share/applications, share/icons       the desktop entry and its icon
#   <prefix>/lib/systemd/system                    the reference server's unit
# Two components, one package each: "game" (skitterax and the integrators' tools) and
# "server" (orbel-ad-server with its catalogue and unit).
include(GNUInstallDirs)

set(skx_game_programs skitterax adlab orbel-adview orbel-cache orbel-house)
foreach(program ${skx_game_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skitterax/assets COMPONENT game
        PATTERN adserver EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/skitterax.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/skitterax.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)

install(TARGETS orbel-ad-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/adserver DESTINATION ${CMAKE_INSTALL_DATADIR}/skitterax/assets
        COMPONENT server)
# The unit names the program by its installed path, which is known only when installing
# (a package installs under /usr, `cmake --install --prefix` wherever it is told).
install(CODE "
  set(unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/orbel-ad-server.service.in\" \"\${unit_dir}/orbel-ad-server.service\" @ONLY)
  message(STATUS \"Installing: \${unit_dir}/orbel-ad-server.service\")
" COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skitterax)
set(CPACK_PACKAGE_VENDOR "Orbel")
set(CPACK_PACKAGE_CONTACT "Orbel <games@orbel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-screen arcade shooter with its ad-mediation framework")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME skitterax)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION "Skitterax: a crawler winds down a field of hedges and your ship shoots it apart")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME orbel-ad-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "OrbelAds reference ad server (systemd unit orbel-ad-server.service, loopback only)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/server/postinst;${CMAKE_SOURCE_DIR}/packaging/server/prerm")
include(CPack)
