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

# The web-site button (src/app/siteaddress.cpp): the build's site; else the installed README,
# found from the executable's folder; else this source tree's README, for a build never installed.
file(RELATIVE_PATH ORBEL_DOC_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DOCDIR})
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/app/siteaddress.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/src/app
  PROPERTIES COMPILE_DEFINITIONS
  "ORBEL_SITE_URL=\"${ORBEL_SITE_URL}\";ORBEL_DOC_FROM_BIN=\"${ORBEL_DOC_FROM_BIN}\";ORBEL_SOURCE_README=\"${PROJECT_SOURCE_DIR}/README.md\"")
