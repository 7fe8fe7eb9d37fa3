# `cpack -G DEB` in a build folder: a Debian package of what `cmake --install`
# installs (the viewer, pellorin-info, pellorin-render, the desktop entry, the
# icon, the DXF mime type, the thumbnailer and the copyright file), under
# /usr. Its dependencies are found by dpkg-shlibdeps from the libraries the
# programs link.

include(GNUInstallDirs)

# Debian asks every package for /usr/share/doc/PACKAGE/copyright. It is made
# from LICENSE, in Debian's machine-readable form, where the MIT licence is
# called Expat.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(copyright_holders ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
# Each line of the text indented by a space, an empty one written as " .".
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Pellorin

Files: *
Copyright: ${copyright_holders}
License: Expat
 ${terms}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellorin)

set(PELLORIN_PACKAGE_MAINTAINER "Pellorin developers <pellorin@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME pellorin)
set(CPACK_PACKAGE_VENDOR Pellorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for 2D DXF drawings")
set(CPACK_PACKAGE_DESCRIPTION
    "Pellorin shows 2D drawings stored as DXF text files: pick a file, see it\n"
    "fitted, show one layer alone, pan and zoom. Its tools print what a DXF file\n"
    "holds (pellorin-info) and draw it to PNG, JPEG, SVG or PDF without a window\n"
    "(pellorin-render), which also gives file managers a thumbnail of each file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${PELLORIN_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PELLORIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text needs a font; without Qt's Wayland plugin the window runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
