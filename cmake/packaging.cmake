# Packages made with CPack from a build tree (`cpack --preset NAME`, or `cpack`
# in the build folder):
#   Linux:   report-filter_VERSION_ARCH.deb, report-filter-VERSION-linux-ARCH.tar.gz
#            and, for x86_64 and aarch64, report-filter-VERSION-1.ARCH.rpm,
#            holding the same files: bin/report-filter, the manual page and,
#            under share/doc/report-filter, the copyright file, the README
#            and the changelog; the .deb's program is linked dynamically,
#            the others' statically (cmake/package_contents.cmake);
#   Windows: report-filter-VERSION-win64.zip or -win32.zip holding the
#            standalone report-filter.exe, README.txt and LICENSE.txt.
# What goes in is what `cmake --install` installs (see CMakeLists.txt).
# Beside each package, PACKAGE.sha256: its SHA-256 in the form that
# `sha256sum -c` reads.  A package is the same bytes wherever, whenever and
# by whomever it is made: the packaging sets what it needs itself rather
# than take it from the caller's environment:
#   - every file carries the time REPORT_FILTER_SOURCE_DATE_EPOCH
#     (cmake/source_date.cmake); a SOURCE_DATE_EPOCH given to cpack wins;
#   - the time zone is UTC, for the zips, which store local times (these
#     two in CPackPerPackage.cmake, below);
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
# this SOURCE_DATE_EPOCH is cpack's own, not one given to it.  Then what
# cmake/package_contents.cmake chooses for each kind of package.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackPerPackage.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${REPORT_FILTER_SOURCE_DATE_EPOCH})\n"
  "endif()\n"
  "set(ENV{TZ} UTC)\n"
  "set(ENV{REPORT_FILTER_PACKING} 1)\n")
if(report_filter_static_program)
  file(APPEND ${CPACK_PROJECT_CONFIG_FILE}
    "include(${CMAKE_CURRENT_LIST_DIR}/package_contents.cmake)\n")
endif()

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
  # Shown under the summary line, by dpkg and by rpm.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"report-filter reads a plain-text report from a geophysical modelling
program and writes a copy that keeps the opening text and the sections in
profile format, and leaves out the bodies of the sections in sounding
format and of the apparent resistivities.  It works on files and in
pipelines, on reports of any length, in little memory.")

  # The .rpm, for Fedora, RHEL, Rocky, AlmaLinux and openSUSE, of x86-64
  # and aarch64: the static program (cmake/package_contents.cmake), so that
  # it needs nothing, whatever the system's C library, the manual page and
  # the documents, under /usr.  Made where rpmbuild is installed (Debian:
  # rpm); else configuring says so, and the other packages are made.
  if(report_filter_static_program AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|aarch64)$")
    find_program(REPORT_FILTER_RPMBUILD rpmbuild)
    if(REPORT_FILTER_RPMBUILD)
      list(APPEND CPACK_GENERATOR RPM)
    else()
      message(STATUS "no rpmbuild (Debian: apt-get install rpm): no .rpm")
    endif()
  endif()
  # NAME-VERSION-RELEASE.ARCH.rpm, as rpm names its own.
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  # The release and the %changelog, made in CMakeLists.txt.
  set(CPACK_RPM_PACKAGE_RELEASE ${report_filter_rpm_release})
  set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/rpm-changelog)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  # The SPDX name of LICENSE's licence.
  set(CPACK_RPM_PACKAGE_LICENSE "MIT")
  set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
  # The static program needs no library, nor a loader: rpm's reading of
  # requirements off the program would name the loader's hash table
  # (rtld(GNU_HASH)) all the same, which no empty root provides.
  set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
  # The folders that every system has, the manual's among them, are the
  # system's own; the package owns its documents' folder only.
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/man /usr/share/man/man1)
  # Installed where the files say, not under another prefix.
  set(CPACK_PACKAGE_RELOCATABLE OFF)
  # rpm's summaries open with a capital.
  set(CPACK_RPM_PACKAGE_SUMMARY "Shorter copies of survey modelling reports")
  # The same bytes from two builds: the build time is SOURCE_DATE_EPOCH,
  # which the CPack project file sets (above), and so is every file's time,
  # set after the install (rpm's own clamping leaves an older time, such as
  # a file's in a working tree, as it is); the build host is a fixed name.
  # rpmbuild's own steps after the install are left out: CPack has stripped
  # the program already (rpmbuild would use the build machine's tools,
  # which know no aarch64), and no debuginfo package is made.
  set(CPACK_RPM_SPEC_MORE_DEFINE
"%define use_source_date_epoch_as_buildtime 1
%define _buildhost reproducible
%define packager ${REPORT_FILTER_MAINTAINER}
%define _build_id_links none
%define __os_install_post %{nil}")
  if(REPORT_FILTER_SOURCE_DATE_EPOCH)
    string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "
%define __os_install_post find %{buildroot} -exec touch -h -d @$SOURCE_DATE_EPOCH {} +")
  endif()
endif()

include(CPack)
