# ./build.sh package: one Debian package with both programs and the files of resources/.
# dpkg-shlibdeps computes the library dependencies, so apt resolves them on the target system.
set(OMBREL_PACKAGE_CONTACT "Haldor GmbH <ombrel@haldor.de>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrel)
set(CPACK_PACKAGE_VENDOR "Haldor GmbH")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Packaged by us, not upstream's source itself: a Debian revision, and changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(OMBREL_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT ${OMBREL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal for serial ports, TCP/UDP and USB printer links")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary above is the first line; CPack indents these lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ombrel opens one communication channel at a time - a serial port, a TCP or
UDP connection (client or server, optionally IP multicast) or a USB
printer-class device - shows everything that arrives in a text or hex
display and sends typed text, hotkey texts or whole files.

Connection sets can run scripts in VBScript or JavaScript; ombrel-script
runs such a script without the window. Tools configure two
building-automation gateways.")
# The window's platform plugin comes with the Qt GUI library's package; the display's fixed-pitch
# font falls back to DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# Qt's own texts (standard buttons, file dialogs) in German.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
include(CPack)
