# The Debian package's library dependencies. dpkg-shlibdeps (package
# dpkg-dev) reads them from the program, which CPack finds among the packed
# files with `file` (package file). Where either is missing, the package
# names the C and C++ runtimes of Debian 12 instead, and this says so in one
# line.
#
# Included twice: when configuring, only to say it early, and when packing,
# where it decides, so that a build configured before the tools were
# installed packs with them. `arrays_deb_when` is "configuring" or "packing".

set(arrays_deb_fixed_depends "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
set(arrays_deb_missing)
find_program(ARRAYS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ARRAYS_DPKG_SHLIBDEPS)
  list(APPEND arrays_deb_missing "dpkg-shlibdeps (Debian package dpkg-dev)")
endif()
find_program(ARRAYS_FILE file)
if(NOT ARRAYS_FILE)
  list(APPEND arrays_deb_missing "file (Debian package file)")
endif()
if(arrays_deb_missing)
  list(JOIN arrays_deb_missing " and " arrays_deb_missing)
  if(arrays_deb_when STREQUAL "packing")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${arrays_deb_fixed_depends}")
    message(STATUS "Packing without ${arrays_deb_missing}: "
                   "the .deb depends on the fixed list ${arrays_deb_fixed_depends}")
  else()
    message(STATUS "Not found: ${arrays_deb_missing}; "
                   "a .deb packed without them depends on the fixed list ${arrays_deb_fixed_depends}")
  endif()
elseif(arrays_deb_when STREQUAL "packing")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
