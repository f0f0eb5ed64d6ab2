# The desktop's conventions and the Debian package. `cmake --install` puts the menu entry, icons,
# AppStream metadata and manual pages where desktops look for them; CPack's DEB generator makes
# packages/tindle-sounds-hub_<version>_amd64.deb from the same install rules
# (`cmake --build --preset release --target package`).
include(GNUInstallDirs)

set(TINDLE_PACKAGING_SOURCE_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(TINDLE_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
set(TINDLE_PACKAGE_MAINTAINER "Hollin Tindle Ltd <hub@tindlesounds.example>" CACHE STRING
    "The Debian package's maintainer")
set(_outputs)

# The menu entry, found by its file name; the icon by the name it gives.
install(FILES "${TINDLE_PACKAGING_SOURCE_DIR}/tindle-sounds-hub.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# Icons: the Hub's artwork rendered at the sizes desktops ask the hicolor theme for, and the SVG
# itself for any other size.
set(_icon_source "${TINDLE_RESOURCE_SOURCE_DIR}/artwork/TindleHub.svg")
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png "${TINDLE_PACKAGING_DIR}/icons/${size}x${size}/tindle-sounds-hub.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TINDLE_PACKAGING_DIR}/icons/${size}x${size}"
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output "${png}" "${_icon_source}"
    DEPENDS "${_icon_source}"
    VERBATIM)
  list(APPEND _outputs "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${_icon_source}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME tindle-sounds-hub.svg)

# Debian keeps manual pages and the changelog compressed; -n leaves out the name and time, so the
# same sources make the same package.
function(tindle_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh "${source}" "${output}"
    DEPENDS "${source}"
    VERBATIM)
  set(_outputs ${_outputs} "${output}" PARENT_SCOPE)
endfunction()

foreach(page tindle-sounds-hub tindle-hub-lint)
  configure_file("${TINDLE_PACKAGING_SOURCE_DIR}/${page}.1" "${TINDLE_PACKAGING_DIR}/${page}.1" @ONLY)
  tindle_gzip("${TINDLE_PACKAGING_DIR}/${page}.1" "${TINDLE_PACKAGING_DIR}/${page}.1.gz")
  install(FILES "${TINDLE_PACKAGING_DIR}/${page}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

# The changelog's newest entry is the version being built, or the package would say otherwise.
file(STRINGS "${TINDLE_PACKAGING_SOURCE_DIR}/changelog" _newest LIMIT_COUNT 1)
if(NOT _newest MATCHES "^tindle-sounds-hub \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: its first entry must be version ${PROJECT_VERSION}, not: ${_newest}")
endif()
set(_docs "${CMAKE_INSTALL_DATADIR}/doc/tindle-sounds-hub")
tindle_gzip("${TINDLE_PACKAGING_SOURCE_DIR}/changelog" "${TINDLE_PACKAGING_DIR}/changelog.gz")
install(FILES "${TINDLE_PACKAGING_DIR}/changelog.gz" "${TINDLE_PACKAGING_SOURCE_DIR}/copyright" DESTINATION "${_docs}")

# AppStream: what software centres show. Its screenshot is the window tests' picture of the library.
set(_metainfo "${TINDLE_PACKAGING_DIR}/com.tindlesounds.hub.metainfo.xml")
configure_file("${TINDLE_PACKAGING_SOURCE_DIR}/tindle-sounds-hub.metainfo.xml.in" "${_metainfo}" @ONLY)
install(FILES "${_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

set(_screenshot "${CMAKE_BINARY_DIR}/snapshots/screen-library-signed-in-light.png")
if(TINDLE_BUILD_TESTS)
  install(CODE "
    execute_process(COMMAND \"${TINDLE_PACKAGING_SOURCE_DIR}/take-screenshot\" \"$<TARGET_FILE:tests-hub-window>\" \"${_screenshot}\"
                    RESULT_VARIABLE taken)
    if(NOT taken EQUAL 0)
      message(FATAL_ERROR \"The screenshot could not be taken\")
    endif()")
else()
  install(CODE "message(FATAL_ERROR \"The screenshot is taken by the window tests: configure with TINDLE_BUILD_TESTS=ON\")")
endif()
install(FILES "${_screenshot}" DESTINATION "${CMAKE_INSTALL_DATADIR}/tindle-sounds-hub/screenshots" RENAME library.png)

add_custom_target(tsh_desktop_files ALL DEPENDS ${_outputs})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tindle-sounds-hub)
set(CPACK_PACKAGE_VENDOR "Hollin Tindle Ltd")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find, install, update and remove Tindle instruments and effects")
# Paragraphs of plain text: CPack indents them and marks the empty line as Debian's control file wants.
set(CPACK_PACKAGE_DESCRIPTION "Tindle Sounds Hub is the desktop program through which customers of Tindle
find, download, verify, install, update and remove Tindle's instruments,
effects and applications. It shows the published catalogue beside what is
installed, signs in to the Tindle shop, verifies downloads before handing
signed installer packages to the system, and moves uninstalled bundles to the
Trash.

The package also carries tindle-hub-lint, which checks a catalogue document or
the list of verified effect releases with exactly the program's rules.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINDLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TINDLE_SITE_HOST}/")
# The libraries the binaries link are found by dpkg-shlibdeps. It cannot see what is loaded or run
# by name at run time: JUCE opens the X libraries itself, and the program runs unzip (effect
# archives) and xdg-open (installers, downloaded files) and verifies TLS against the system's store.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, unzip, xdg-utils, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A debug tree packs the same program without its debugging symbols.
set(CPACK_STRIP_FILES ON)
include(CPack)
