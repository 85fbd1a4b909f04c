# cmake --install: the viewer, orbel-cli and the video module; the desktop entry and the icon in
# the XDG places; the README, which the viewer's web-site button opens when the build names no
# site (app/siteaddress.cpp). Folders from GNUInstallDirs; the program finds the module and the
# README relative to its own executable, so the installed tree can be moved as a whole.
foreach(program orbel orbel-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS orbel-video LIBRARY DESTINATION ${ORBEL_INSTALL_MODULE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/orbel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/orbel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
