# The one time that every build of a commit stamps on what it makes: the
# link time in the .exe's header, and the times of the files in the
# packages.  SOURCE_DATE_EPOCH (seconds since 1970) when the configure step
# is given one, else the commit's own time, read from git; so two builds of
# one commit, wherever and whenever they run, give the same bytes.  Out of a
# git clone with none given, there is no such time: the link and the
# packages then carry their own, and say so.
#
# Sets REPORT_FILTER_SOURCE_DATE_EPOCH (empty when there is none).

set(REPORT_FILTER_SOURCE_DATE_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(REPORT_FILTER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE REPORT_FILTER_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A commit or a checkout writes HEAD's log: the next build configures
    # again, and takes the new commit's time.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_dir AND EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(NOT REPORT_FILTER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(WARNING "no SOURCE_DATE_EPOCH given and no git commit to take it from: "
    "the .exe and the packages carry the time they are made")
  set(REPORT_FILTER_SOURCE_DATE_EPOCH "")
else()
  message(STATUS "SOURCE_DATE_EPOCH: ${REPORT_FILTER_SOURCE_DATE_EPOCH}")
  # The linker of the Windows builds stamps this time in the .exe's header
  # when the environment names one, and its own time otherwise.  The
  # packages take it in cmake/packaging.cmake.
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env
      SOURCE_DATE_EPOCH=${REPORT_FILTER_SOURCE_DATE_EPOCH})
endif()
