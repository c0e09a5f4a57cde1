# `cmake --install` lays out the program as the bundle the updater replaces:
# <prefix>/Vantle.app/Contents/{Info.plist, MacOS/Vantle, MacOS/vantle-update-helper,
# Resources/vantle.png, Signature/}, with a desktop entry and its icon pointing
# into it. The prefix is ~/.local/opt unless one is given (/opt for everyone).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local/opt" CACHE PATH "Where Vantle.app goes" FORCE)
endif()
set(VANTLE_DESKTOP_DATA_DIR "$ENV{HOME}/.local/share" CACHE PATH
  "The XDG data folder that gets the desktop entry (applications/vantle.desktop)")
# A private Ed25519 key (PEM) to sign the installed bundle with; unsigned otherwise.
set(VANTLE_UPDATE_SIGNING_KEY "" CACHE FILEPATH "PEM private key that signs the installed bundle")

set(VANTLE_BUNDLE "Vantle.app")
configure_file(${CMAKE_SOURCE_DIR}/resources/bundle/Info.plist.in ${CMAKE_BINARY_DIR}/bundle/Info.plist @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/bundle/Info.plist DESTINATION ${VANTLE_BUNDLE}/Contents)
install(PROGRAMS $<TARGET_FILE:vantle> DESTINATION ${VANTLE_BUNDLE}/Contents/MacOS RENAME Vantle)
install(TARGETS vantle-update-helper RUNTIME DESTINATION ${VANTLE_BUNDLE}/Contents/MacOS)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon-dark@2x.png DESTINATION ${VANTLE_BUNDLE}/Contents/Resources
  RENAME vantle.png)
# The desktop entry names the bundle by its absolute path, known only at install time.
set(desktop_and_signature [[
  set(bundle "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Vantle.app")
  set(installed "${CMAKE_INSTALL_PREFIX}/Vantle.app")
  if(installed MATCHES "[\"`$\\\\%\n]")
    message(FATAL_ERROR "The install prefix holds a character a desktop entry cannot quote: ${installed}")
  endif()
  file(WRITE "$ENV{DESTDIR}@VANTLE_DESKTOP_DATA_DIR@/applications/vantle.desktop"
"[Desktop Entry]
Type=Application
Name=Vantle
Comment=System monitor in the status area
Exec=\"${installed}/Contents/MacOS/Vantle\"
Icon=${installed}/Contents/Resources/vantle.png
Categories=System;Monitor;
Terminal=false
")
  message(STATUS "Installing: $ENV{DESTDIR}@VANTLE_DESKTOP_DATA_DIR@/applications/vantle.desktop")
  if(NOT "@VANTLE_UPDATE_SIGNING_KEY@" STREQUAL "")
    execute_process(COMMAND "@CMAKE_SOURCE_DIR@/scripts/sign-bundle" "${bundle}" "@VANTLE_UPDATE_SIGNING_KEY@"
      RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
      message(FATAL_ERROR "Signing ${bundle} failed")
    endif()
  endif()
]])
string(CONFIGURE "${desktop_and_signature}" desktop_and_signature @ONLY)
install(CODE "${desktop_and_signature}")
