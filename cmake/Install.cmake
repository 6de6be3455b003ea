# What `cmake --install` installs, every file named by the application id where desktops look for
# it: the executable, the data folder, the desktop entry, the icon at each theme size, the AppStream
# metadata and the manual page (section 6, games).
set(QM_DESKTOP_DIR "${PROJECT_SOURCE_DIR}/desktop")
configure_file("${QM_DESKTOP_DIR}/${QM_APPLICATION_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/desktop/${QM_APPLICATION_ID}.metainfo.xml" @ONLY)
configure_file("${QM_DESKTOP_DIR}/quartzmeadow.6.in" "${CMAKE_BINARY_DIR}/desktop/quartzmeadow.6" @ONLY)

install(TARGETS quartzmeadow RUNTIME DESTINATION "${QM_INSTALL_BINDIR}")
install(DIRECTORY "${QM_ASSET_PACK_DIR}/" DESTINATION "${QM_INSTALL_DATADIR}")
install(FILES "${QM_DESKTOP_DIR}/${QM_APPLICATION_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
foreach(size ${QM_ICON_SIZES})
  install(FILES "${QM_ICON_DIR}/${size}.png" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${QM_APPLICATION_ID}.png")
endforeach()
install(FILES "${CMAKE_BINARY_DIR}/desktop/${QM_APPLICATION_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
install(FILES "${CMAKE_BINARY_DIR}/desktop/quartzmeadow.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
