# Which program each Linux package holds, read by cpack before each package
# (cmake/packaging.cmake names this file where the tree builds the static
# program).  The .deb holds the dynamic program, as Debian's policy asks:
# its dependencies name the libraries it uses, which Debian keeps up to
# date.  The .tar.gz and the .rpm hold the static one (CMakeLists.txt),
# which runs on any Linux of its processor, whatever its C library.  Both
# with the documents.  CPACK_GENERATOR names the package being made.

if(CPACK_GENERATOR STREQUAL "DEB")
  set(report_filter_program_component program)
else()
  set(report_filter_program_component static_program)
endif()
# CPack's default is the whole install of the tree (component ALL); the
# static program's component is installed only when named.
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 report_filter_tree)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${report_filter_tree}" "${CPACK_PACKAGE_NAME}" "${report_filter_program_component}" "/"
  "${report_filter_tree}" "${CPACK_PACKAGE_NAME}" "documents" "/")
