# What cpack does around the making of each package, so that a package is
# the same bytes whoever makes it, in whatever environment
# (cmake/packaging.cmake names this file for both steps):
#   - before a package is made (CPACK_PACKAGE_FILES not yet set), once the
#     files are staged: every folder of the staged tree made rwxr-xr-x; the
#     generators make some of them (./usr/ of the .deb) under the umask.
#     The files' own modes are set by the install() rules: rw-r--r--, the
#     programs rwxr-xr-x;
#   - after: the members of each .deb (debian-binary, control.tar.gz,
#     data.tar.gz), written under the umask, marked rw-r--r-- in their
#     headers (cmake/deb-member-modes.sh); after a Windows zip, the
#     installer of the same staged files (cmake/msi_package.cmake).

if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(entry IN LISTS CPACK_TEMPORARY_DIRECTORY entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
else()
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
      execute_process(COMMAND sh "${CPACK_REPORT_FILTER_DEB_MODES}" "${package}"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not set the modes of the members of ${package}")
      endif()
    endif()
  endforeach()
  if(DEFINED CPACK_REPORT_FILTER_MSI_ARCH AND CPACK_GENERATOR STREQUAL "ZIP")
    execute_process(COMMAND "${CPACK_REPORT_FILTER_CMAKE}"
      "-DSTAGED=${CPACK_TEMPORARY_DIRECTORY}" "-DOUTPUT_DIR=${CPACK_PACKAGE_DIRECTORY}"
      "-DVERSION=${CPACK_PACKAGE_VERSION}" "-DARCH=${CPACK_REPORT_FILTER_MSI_ARCH}"
      "-DWXS=${CPACK_REPORT_FILTER_WXS}"
      "-DSOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}" -P "${CPACK_REPORT_FILTER_MSI_SCRIPT}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "could not make the installer beside ${CPACK_PACKAGE_FILES}")
    endif()
  endif()
endif()
