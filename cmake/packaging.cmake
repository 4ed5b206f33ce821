# Packages made with CPack from a build tree (`cpack --preset NAME`, or `cpack`
# in the build folder):
#   Linux:   report-filter_VERSION_ARCH.deb and report-filter-VERSION-linux-ARCH.tar.gz
#            holding the same files: bin/report-filter, the manual page and,
#            under share/doc/report-filter, the copyright file and the README;
#   Windows: report-filter-VERSION-win64.zip or -win32.zip holding the
#            standalone report-filter.exe and README.txt.
# What goes in is what `cmake --install` installs (see CMakeLists.txt).
# Beside each package, PACKAGE.sha256: its SHA-256 in the form that
# `sha256sum -c` reads.  A package is the same bytes wherever, whenever and
# by whomever it is made: the packaging sets what it needs itself rather
# than take it from the caller's environment:
#   - every file carries the time REPORT_FILTER_SOURCE_DATE_EPOCH
#     (cmake/source_date.cmake); a SOURCE_DATE_EPOCH given to cpack wins;
#   - the time zone is UTC, for the zips, which store local times (these
#     two in CPackEnvironment.cmake, below);
#   - folders are rwxr-xr-x, files rw-r--r-- or, the programs, rwxr-xr-x,
#     and the members of a .deb rw-r--r--, whatever the umask
#     (cmake/package_steps.cmake).

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the report-filter developers")
# The .deb's maintainer field (REPORT_FILTER_MAINTAINER, in CMakeLists.txt).
set(CPACK_PACKAGE_CONTACT "${REPORT_FILTER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shorter copies of survey modelling reports")
# The programs in a package are stripped: their symbols serve no user.
set(CPACK_STRIP_FILES ON)
# Packages come out in the build tree's packages/ folder.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Folders in a package are rwxr-xr-x whatever the builder's umask: those the
# install step makes, and those the generators make (package_steps.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The steps before and after each package, and what they need.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_steps.cmake)
set(CPACK_REPORT_FILTER_DEB_MODES ${CMAKE_CURRENT_LIST_DIR}/deb-member-modes.sh)
# cpack reads this file first, before each package: the archive writers
# and strip (the .exe's header) take the time from SOURCE_DATE_EPOCH, the
# zip writer its local time from TZ.  REPORT_FILTER_PACKING tells the
# configure step that cpack's install step may run (source_date.cmake) that
# this SOURCE_DATE_EPOCH is cpack's own, not one given to it.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackEnvironment.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${REPORT_FILTER_SOURCE_DATE_EPOCH})\n"
  "endif()\n"
  "set(ENV{TZ} UTC)\n"
  "set(ENV{REPORT_FILTER_PACKING} 1)\n")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  # The .exe and its guide at the top of the zip: Windows' "Extract All"
  # already puts them in a folder named after the zip.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
  # The .tar.gz unpacks into one folder holding bin/ and share/, ready to be
  # copied under /usr/local or ~/.local.

  # The .deb installs under /usr (CPack's default for it), and is named
  # NAME_VERSION_ARCH.deb, the architecture as dpkg names it.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # CPack asks dpkg for the architecture, which names the machine that packs:
  # a cross build names the one it is for, as dpkg names it.  For a machine
  # with no such name here the program still builds, tests and packs into
  # the .tar.gz; only the .deb is left out.
  if(CMAKE_CROSSCOMPILING)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
      message(WARNING "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: "
        "no .deb, the .tar.gz only")
      set(CPACK_GENERATOR TGZ)
    endif()
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries it needs are read off the binary by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Shown under the summary line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"report-filter reads a plain-text report from a geophysical modelling
program and writes a copy that keeps the opening text and the sections in
profile format, and leaves out the bodies of the sections in sounding
format and of the apparent resistivities.  It works on files and in
pipelines, on reports of any length, in little memory.")
endif()

include(CPack)
