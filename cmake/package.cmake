# CPack settings for the Debian package of the installed files. The runtime
# dependencies are worked out by dpkg-shlibdeps from the libraries the
# executable links against, so they name the WebKitGTK and GTK runtime
# packages of the distribution it is built on, never their -dev packages.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "dayloft")
set(CPACK_PACKAGE_VENDOR "Orchell")
# Released under the MIT licence (LICENSE at the root; the package's copyright
# file names the libraries embedded and linked, with theirs).
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "day planner built around timeboxing")
set(CPACK_PACKAGE_DESCRIPTION
    "Dayloft is a single-user desktop day planner. Tasks are jotted into a list\n\
and dragged onto a one-day schedule from 08:00 to 20:00 in quarter-hour\n\
steps, where the resulting blocks can be moved and stretched. The task\n\
scheduled for the present moment is shown at a glance, and finished work is\n\
cleared away when the day turns. All data stays on the machine.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dayloft Maintainers <dayloft@orchell.tech>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
