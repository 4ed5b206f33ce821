# Fails unless the manual page's title line names the project's version:
#   cmake -DPAGE=man/report-filter.1 -DVERSION=1.1.0 -P tests/manual_page_version.cmake
file(STRINGS "${PAGE}" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"report-filter ${VERSION}\"")
  message(FATAL_ERROR "${PAGE} has the title line\n  ${title}\n"
                      "which does not name report-filter ${VERSION}")
endif()
