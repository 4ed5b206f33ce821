# The packages' copyright file, /usr/share/doc/report-filter/copyright, in
# Debian's machine-readable format, made from LICENSE so that the licence's
# text has one home: the holders from its "Copyright (c)" line, with the
# years of the first and the newest release in CHANGELOG.md, and the MIT
# text after it as the License field's body (each line indented by one
# blank, an empty line as " .").
#
#   debian_copyright(OUTPUT)
function(debian_copyright output)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
  endif()
  set(holders "${CMAKE_MATCH_1}")
  string(REPLACE "\n\n" "\n.\n" body "${CMAKE_MATCH_2}")
  # The years: of the first release to the newest, from CHANGELOG.md.
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md releases REGEX "^## \\[[0-9][^]]*\\] - [0-9]+-")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  if(NOT releases)
    message(FATAL_ERROR "CHANGELOG.md names no release")
  endif()
  list(GET releases 0 newest)
  list(GET releases -1 first)
  string(REGEX REPLACE ".* - ([0-9]+)-.*" "\\1" newest "${newest}")
  string(REGEX REPLACE ".* - ([0-9]+)-.*" "\\1" first "${first}")
  if(first STREQUAL newest)
    set(years ${first})
  else()
    set(years ${first}-${newest})
  endif()
  string(REPLACE "\n" "\n " body "${body}")
  file(WRITE ${output}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${years} ${holders}\n"
    "License: MIT\n"
    " ${body}\n")
endfunction()
