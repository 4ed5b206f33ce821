# The one time that every build of a commit stamps on what it makes: the
# link time in the .exe's header, and the times of the files in the
# packages, so that two builds of one commit, wherever, whenever and by
# whomever they run, give the same bytes.  Taken from the project's own
# history only, the first of:
#   1. SOURCE_DATE_EPOCH (seconds since 1970) given to a configure step: kept
#      in the cache as REPORT_FILTER_GIVEN_SOURCE_DATE_EPOCH, so that the
#      build's own configure runs later keep it (-U it to drop it).  Not the
#      one cpack sets for its install step (REPORT_FILTER_PACKING, set by
#      cmake/packaging.cmake), whose build may configure again;
#   2. the commit's time from git, only where the top level of the git
#      repository is this source folder: a tree unpacked inside another
#      repository (vendored, a packaging repository) takes nothing from it;
#   3. cmake/commit-time, which `git archive` stamps with the commit's time
#      (export-subst, .gitattributes); in a clone it holds the placeholder;
#   4. else fixed_source_date below, said in a warning.
#
# Sets REPORT_FILTER_SOURCE_DATE_EPOCH.

# 2024-01-01 00:00:00 UTC: the time of a tree with no history to take one
# from; later than 1980, the earliest time a zip holds.
set(fixed_source_date 1704067200)

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT DEFINED ENV{REPORT_FILTER_PACKING})
  set(REPORT_FILTER_GIVEN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}" CACHE STRING
      "SOURCE_DATE_EPOCH given to a configure step, kept for this tree" FORCE)
endif()

# source_date_from_git(RESULT): the commit's time, when this source folder is
# the top level of its git repository; else RESULT is empty.  A commit or a
# checkout writes HEAD's log: the next build then configures again.
function(source_date_from_git result)
  set(${result} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    return()
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE answer RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT status EQUAL 0)
    return()
  endif()
  string(REPLACE "\n" ";" answer "${answer}")
  list(GET answer 0 top_level)
  list(GET answer 1 git_dir)
  file(REAL_PATH "${top_level}" top_level)
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_dir)
  if(NOT top_level STREQUAL source_dir)
    message(STATUS "the git repository at ${top_level} is not this project's: "
      "no time taken from it")
    return()
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(EXISTS ${git_dir}/logs/HEAD)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
  endif()
  set(${result} "${time}" PARENT_SCOPE)
endfunction()

if(NOT "${REPORT_FILTER_GIVEN_SOURCE_DATE_EPOCH}" STREQUAL "")
  set(REPORT_FILTER_SOURCE_DATE_EPOCH "${REPORT_FILTER_GIVEN_SOURCE_DATE_EPOCH}")
  set(source_date_origin "SOURCE_DATE_EPOCH given")
  if(NOT REPORT_FILTER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: "
      "${REPORT_FILTER_SOURCE_DATE_EPOCH}")
  endif()
else()
  source_date_from_git(REPORT_FILTER_SOURCE_DATE_EPOCH)
  set(source_date_origin "the commit's time, from git")
  if(NOT REPORT_FILTER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/commit-time REPORT_FILTER_SOURCE_DATE_EPOCH
      LIMIT_COUNT 1 REGEX "^[0-9]+$")
    set(source_date_origin "the commit's time, stamped in cmake/commit-time")
  endif()
  if(NOT REPORT_FILTER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(REPORT_FILTER_SOURCE_DATE_EPOCH ${fixed_source_date})
    set(source_date_origin "fixed")
    message(WARNING "no SOURCE_DATE_EPOCH given, no git repository of this project's own "
      "and no time stamped in cmake/commit-time: the .exe and the packages carry the "
      "fixed time ${fixed_source_date} (2024-01-01 00:00:00 UTC)")
  endif()
endif()
message(STATUS "SOURCE_DATE_EPOCH: ${REPORT_FILTER_SOURCE_DATE_EPOCH} (${source_date_origin})")

# The linker of the Windows builds stamps this time in the .exe's header
# when the environment names one, and its own time otherwise.  The packages
# take it in cmake/packaging.cmake.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env
    SOURCE_DATE_EPOCH=${REPORT_FILTER_SOURCE_DATE_EPOCH})
