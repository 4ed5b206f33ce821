# The packages' copyright file, /usr/share/doc/report-filter/copyright, in
# Debian's machine-readable format, made from LICENSE so that the licence's
# text has one home: the holders from its "Copyright (c)" line, the MIT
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
  string(REPLACE "\n" "\n " body "${body}")
  file(WRITE ${output}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: MIT\n"
    " ${body}\n")
endfunction()
