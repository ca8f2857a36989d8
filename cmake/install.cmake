# Install rules and the Debian package.
#
#   cmake --install <build> [--prefix <dir>]   bin/arrays, share/man/man1/arrays.1
#   cpack --config <build>/CPackConfig.cmake   arrays_<version>_<arch>.deb
#   cmake --build <build> --target package     the same

include(GNUInstallDirs)

install(TARGETS arrays RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/arrays.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(ARRAYS_PACKAGE_MAINTAINER "arrays developers"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME arrays)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "exercises on one array of integers, in a Russian console dialogue")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The program asks for an array's dimension, fills the array from the\n"
  "keyboard or with pseudo-random numbers, and reports the sum, the maximum\n"
  "and the minimum with their positions, the order, the sorted listings and\n"
  "the array after deleting one element. Its dialogue is in Russian, in code\n"
  "page 866 with CR LF line ends: on a UTF-8 terminal, run it under\n"
  "luit -encoding CP866.")
set(CPACK_PACKAGE_CONTACT "${ARRAYS_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES OFF)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ARRAYS_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "luit")
  # dpkg-shlibdeps (from dpkg-dev) derives the library dependencies from the
  # binary; without it the package names the C and C++ runtimes it was built
  # against on this release.
  find_program(ARRAYS_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ARRAYS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
  endif()
endif()

include(CPack)
