# Installed layout (Linux):
#   <prefix>/lib/korvane/korvane               the program
#   <prefix>/lib/korvane/resources/logo.ico    its resource folder (read-only; see AppFolders)
#   <prefix>/bin/korvane                       a symbolic link to the program
#   <prefix>/share/applications/korvane.desktop
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/korvane.png, one per image of logo.ico
# and a .deb of the same through CPack (cpack -G DEB in the build folder).
include(GNUInstallDirs)

set(KORVANE_PROGRAM_DIR lib/korvane)

# The theme icons, drawn from logo.ico at build time with Qt's ICO reader.
add_executable(korvane_icons ${PROJECT_SOURCE_DIR}/packaging/icons.cpp)
target_link_libraries(korvane_icons PRIVATE Qt6::Gui)
set(_icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(_icons)
foreach(_size IN ITEMS 16 32 48 64 128 256)
    list(APPEND _icons ${_icon_dir}/${_size}x${_size}/apps/korvane.png)
endforeach()
add_custom_command(OUTPUT ${_icons}
    # A sanitizer build's leak report on Qt's plugin loader must not fail the build.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:korvane_icons> ${PROJECT_SOURCE_DIR}/resources/logo.ico ${_icon_dir}
    DEPENDS korvane_icons ${PROJECT_SOURCE_DIR}/resources/logo.ico
    COMMENT "Theme icons from logo.ico")
add_custom_target(korvane_theme_icons ALL DEPENDS ${_icons})
# Whatever builds the program builds what installing it needs.
add_dependencies(korvane korvane_theme_icons)

install(TARGETS korvane RUNTIME DESTINATION ${KORVANE_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/logo.ico DESTINATION ${KORVANE_PROGRAM_DIR}/resources)
# The program finds its folder through /proc/self/exe, so a link in bin/ is enough.
install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK ../${KORVANE_PROGRAM_DIR}/korvane \"\${_bin}/korvane\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_bin}/korvane\")
    message(STATUS \"Installing: \${_bin}/korvane -> ../${KORVANE_PROGRAM_DIR}/korvane\")
")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/korvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Per-user screen-time lock (Orlisk控制屏幕保护程序)")
set(CPACK_PACKAGE_DESCRIPTION "Locks the screen outside the hours a parent allows for each weekday; \
a temporary password lifts the lock for some minutes, the administrator password opens the settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane developers <korvane@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from dpkg-shlibdeps (libqt6widgets6, libssl3, libspdlog1.10, libx11-6, ...);
# Qt's xcb and ICO plugins ship in libqt6gui6. The Chinese texts need a CJK font, the lock's
# title an emoji font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, fonts-noto-color-emoji")
include(CPack)
