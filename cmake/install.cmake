# Install rules, the Debian package and the Windows zip.
#
#   cmake --install <build> [--prefix <dir>]   bin/arrays, share/man/man1/arrays.1.gz,
#                                              share/doc/arrays/{copyright,changelog.gz}
#   cpack --config <build>/CPackConfig.cmake   arrays_<version>_<arch>.deb
#   cmake --build <build> --target package     the same
#
# In the Windows build, cpack gives arrays-<version>-win32.zip instead (win64
# for a 64-bit build): one folder with arrays.exe, LICENSE.txt and README.txt.

include(GNUInstallDirs)

# The Maintainer field of the Debian package: ARRAYS_PACKAGE_MAINTAINER where
# set, and otherwise the line "Maintainer: Name <address>" of AUTHORS, where
# the project keeps it (a placeholder there).
set(ARRAYS_PACKAGE_MAINTAINER "" CACHE STRING
    "Maintainer field of the Debian package, Name <address> (empty: the one in AUTHORS)")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/AUTHORS)
file(STRINGS ${PROJECT_SOURCE_DIR}/AUTHORS arrays_maintainer
     REGEX "^Maintainer: [^<]+ <[^>]+@[^>]+>$" LIMIT_COUNT 1)
if(NOT arrays_maintainer)
  message(FATAL_ERROR "AUTHORS has no line 'Maintainer: Name <address>'")
endif()
string(REGEX REPLACE "^Maintainer: " "" arrays_maintainer "${arrays_maintainer}")
if(ARRAYS_PACKAGE_MAINTAINER)
  set(arrays_maintainer "${ARRAYS_PACKAGE_MAINTAINER}")
endif()

set(arrays_docs_dir ${CMAKE_CURRENT_BINARY_DIR}/docs)

if(WIN32)
  # Everything at the top of the zip's folder, in Windows text files.
  install(TARGETS arrays RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${arrays_docs_dir}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/docs/README-win32.txt.in
                 ${arrays_docs_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${arrays_docs_dir}/LICENSE.txt ${arrays_docs_dir}/README.txt
          DESTINATION .)
else()
  # The manual page and the changelog are installed compressed with gzip.
  # Building the program does not need it; where it is missing, installing
  # (and so packaging) stops at once and says so.
  find_program(ARRAYS_GZIP gzip)
  if(NOT ARRAYS_GZIP)
    message(STATUS "gzip not found (Debian package gzip): "
                   "installing and packaging need it, building the program does not")
    install(CODE "message(FATAL_ERROR \"Installing needs gzip (Debian package gzip), \"
                                      \"which configuring did not find.\")")
  endif()

  install(TARGETS arrays RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cmake --install --strip, and the package) also drops
  # the compiler's .comment and .note sections, as Debian strips binaries.
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
          --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/arrays\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()

  # Compressed as Debian wants them: gzip -9n, which stores no file name and
  # no time stamp, so the same text always gives the same bytes.
  if(ARRAYS_GZIP)
    set(arrays_gz)
    foreach(arrays_source docs/arrays.1 docs/changelog)
      get_filename_component(arrays_name ${arrays_source} NAME)
      add_custom_command(OUTPUT ${arrays_docs_dir}/${arrays_name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${arrays_source}
                ${arrays_docs_dir}/${arrays_name}
        COMMAND ${ARRAYS_GZIP} -9nf ${arrays_docs_dir}/${arrays_name}
        DEPENDS ${PROJECT_SOURCE_DIR}/${arrays_source}
        COMMENT "Compressing ${arrays_source}"
        VERBATIM)
      list(APPEND arrays_gz ${arrays_docs_dir}/${arrays_name}.gz)
    endforeach()
    add_custom_target(arrays_docs ALL DEPENDS ${arrays_gz})
  endif()

  # The machine-readable copyright file: the copyright line and the
  # permission text of LICENSE, the text indented and its empty lines as " .".
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE arrays_license)
  if(NOT arrays_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line")
  endif()
  set(arrays_copyright_holders "${CMAKE_MATCH_1}")
  string(FIND "${arrays_license}" "Permission is hereby granted" arrays_start)
  if(arrays_start LESS 0)
    message(FATAL_ERROR "LICENSE has no permission text")
  endif()
  string(SUBSTRING "${arrays_license}" ${arrays_start} -1 arrays_license_text)
  string(STRIP "${arrays_license_text}" arrays_license_text)
  string(REPLACE "\n" "\n " arrays_license_text "${arrays_license_text}")
  string(REPLACE "\n \n" "\n .\n" arrays_license_text "${arrays_license_text}")
  file(CONFIGURE OUTPUT ${arrays_docs_dir}/copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: arrays

Files: *
Copyright: @arrays_copyright_holders@
License: Expat
 @arrays_license_text@
]])

  if(ARRAYS_GZIP)
    install(FILES ${arrays_docs_dir}/arrays.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${arrays_docs_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  install(FILES ${arrays_docs_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Seconds since 1970 of a changelog trailer's date, "Tue, 15 Dec 2026
# 12:00:00 +0000": the days since 1970-01-01 in the Gregorian calendar,
# counted in years that begin on 1 March, so that a leap day comes last.
function(arrays_epoch_of date result)
  if(NOT date MATCHES "^[A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "docs/changelog: no date of the form "
                        "'Tue, 15 Dec 2026 12:00:00 +0000' in '${date}'")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(months Mar Apr May Jun Jul Aug Sep Oct Nov Dec Jan Feb)
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  if(month LESS 0)
    message(FATAL_ERROR "docs/changelog: no month '${CMAKE_MATCH_2}' in '${date}'")
  elseif(month GREATER_EQUAL 10)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR seconds "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
  if(CMAKE_MATCH_7 STREQUAL "+")
    math(EXPR seconds "${seconds} - ${offset}")
  else()
    math(EXPR seconds "${seconds} + ${offset}")
  endif()
  set(${result} ${seconds} PARENT_SCOPE)
endfunction()

# The package's time stamps: SOURCE_DATE_EPOCH where the environment sets it,
# when configuring or when packaging; otherwise the date of the changelog's
# latest entry, so that the same sources give the same package, byte for
# byte, whenever and wherever they are built.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/docs/changelog)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(arrays_source_date "$ENV{SOURCE_DATE_EPOCH}")
else()
  # The latest entry's trailer line: " -- Name <address>  <date>".
  file(STRINGS ${PROJECT_SOURCE_DIR}/docs/changelog arrays_trailer
       REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" arrays_trailer_date "${arrays_trailer}")
  arrays_epoch_of("${arrays_trailer_date}" arrays_source_date)
endif()
# CPack reads this file before it packs, and its generators take their time
# stamps from the environment. For the Debian package it also settles the
# library dependencies (cmake/deb_depends.cmake).
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CPackProject.cmake @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @arrays_source_date@)
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(arrays_deb_when packing)
  include("@PROJECT_SOURCE_DIR@/cmake/deb_depends.cmake")
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProject.cmake)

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
  "luit -encoding CP866 (package luit).")
set(CPACK_PACKAGE_CONTACT "${arrays_maintainer}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME "arrays-${PROJECT_VERSION}-win64")
  else()
    set(CPACK_PACKAGE_FILE_NAME "arrays-${PROJECT_VERSION}-win32")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${arrays_maintainer}")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Its dialogue is unreadable on a UTF-8 terminal without luit.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "luit")
  # The library dependencies are settled when packing; this says early
  # what packing will lack.
  set(arrays_deb_when configuring)
  include(${PROJECT_SOURCE_DIR}/cmake/deb_depends.cmake)
endif()

include(CPack)
