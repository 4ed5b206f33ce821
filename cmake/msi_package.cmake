# The Windows installer, report-filter-VERSION-ARCH.msi (ARCH x64 or x86),
# and its .sha256, made beside the zip from the same staged files: run by
# cmake/package_steps.cmake after cpack has made the zip, or by hand:
#   cmake -DSTAGED=DIR -DOUTPUT_DIR=DIR -DVERSION=1.2.0 -DARCH=x64
#         -DWXS=cmake/report-filter.wxs -DSOURCE_DATE_EPOCH=SECONDS
#         -P cmake/msi_package.cmake
# STAGED holds the zip's report-filter.exe, README.txt and LICENSE.txt.
#
# Built with wixl (Debian: wixl), from cmake/report-filter.wxs; then msibuild
# (msitools) adds what wixl 0.101 does not write:
#   - the Environment table, the PATH entry for the person or for the
#     system (for every user), with the actions that write and remove it:
#     the folder is added once, and uninstalling removes that folder alone.
#     The system's folders stay first on the system's PATH (`[~];`, at the
#     end); on the person's, the folder comes first (`;[~]`), because
#     wine's installer, which CI runs, removes a last entry but not the `;`
#     before it, and wine's cmd stops its search at an empty entry: after
#     an upgrade there, the program would be out of reach;
#   - the conditions of the two components that hold them;
#   - MachineFolder as an immediate action, just before CostFinalize in
#     both sequences: wixl marks it deferred, which no action before the
#     script may be, puts it first, before AppSearch, which finds
#     MACHINEINSTALL, and writes the rows of a sequence with a custom
#     action in an order that varies from one run to the next;
#
# The same bytes from two builds: the product code, the package code and
# the components' codes are derived from the version and the architecture
# (the components' from the architecture alone: a component keeps its code
# from one version to the next); the files in the cabinet carry the time
# SOURCE_DATE_EPOCH.  wixl writes the creation and save times of the
# package's summary from the clock and a random package code, whatever the
# source says: it runs under faketime (Debian: faketime) at that same time,
# and msibuild then writes the package code.

foreach(input STAGED OUTPUT_DIR VERSION ARCH WXS SOURCE_DATE_EPOCH)
  if("${${input}}" STREQUAL "")
    message(FATAL_ERROR "msi_package.cmake: ${input} is not given")
  endif()
endforeach()
foreach(tool wixl msibuild faketime)
  find_program(msi_${tool} ${tool})
  if(NOT msi_${tool})
    message(FATAL_ERROR "no ${tool} to make the .msi "
      "(Debian: apt-get install wixl msitools faketime)")
  endif()
endforeach()

if(ARCH STREQUAL "x64")
  set(win64 yes)
  set(program_files ProgramFiles64Folder)
  set(platform x64)
elseif(ARCH STREQUAL "x86")
  set(win64 no)
  set(program_files ProgramFilesFolder)
  set(platform Intel)
else()
  message(FATAL_ERROR "msi_package.cmake: no installer for the architecture ${ARCH}")
endif()

# Codes as Windows Installer wants them: name-based (SHA-1) UUIDs in this
# project's own namespace, upper case, in braces.
set(namespace 5f0e7c1e-3b1d-5a8e-9c43-2d6b8a41f7e0)
function(installer_code result name)
  string(UUID code NAMESPACE ${namespace} NAME "${name}" TYPE SHA1 UPPER)
  set(${result} "{${code}}" PARENT_SCOPE)
endfunction()
installer_code(product_code "product ${ARCH} ${VERSION}")
installer_code(package_code "package ${ARCH} ${VERSION}")
foreach(component Program UserPath SystemPath SendTo)
  installer_code(${component}_code "component ${ARCH} ${component}")
endforeach()

# Whether this install, or the installed product, is for every user.
set(for_every_user "ALLUSERS=1 OR (Installed AND MACHINEINSTALL)")

set(name report-filter-${VERSION}-${ARCH}.msi)
set(work ${OUTPUT_DIR}/_msi-${ARCH})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/files)
file(COPY ${STAGED}/report-filter.exe ${STAGED}/README.txt ${STAGED}/LICENSE.txt
  DESTINATION ${work}/files)

# run(COMMAND...): runs the command in ${work}/files, failing with its
# output when it fails.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work}/files
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msi_package.cmake: ${ARGN} failed (${status}):\n${said}")
  endif()
endfunction()

run(touch -d @${SOURCE_DATE_EPOCH} report-filter.exe README.txt LICENSE.txt)
# faketime reads the time as local; the time zone is UTC here.
set(ENV{TZ} UTC)
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
string(TIMESTAMP clock "%Y-%m-%d %H:%M:%S" UTC)
set(msi ${work}/${name})
run(${msi_faketime} -f "${clock}" ${msi_wixl} --arch ${ARCH} -o ${msi}
  -D Version=${VERSION} -D ProductCode=${product_code} -D PackageCode=${package_code}
  -D Win64=${win64} -D ProgramFilesFolder=${program_files}
  -D ProgramGuid=${Program_code} -D UserPathGuid=${UserPath_code}
  -D SystemPathGuid=${SystemPath_code} -D SendToGuid=${SendTo_code}
  ${WXS})

# Name prefixes: = sets the variable, - removes it (the part added) on
# uninstall, * the system's variable rather than the person's.
file(WRITE ${work}/Environment.idt
  "Environment\tName\tValue\tComponent_\n"
  "s72\tl255\tL255\ts72\n"
  "Environment\tEnvironment\n"
  "UserPath\t=-PATH\t[INSTALLDIR];[~]\tUserPath\n"
  "SystemPath\t=-*PATH\t[~];[INSTALLDIR]\tSystemPath\n")
run(${msi_msibuild} ${msi} -i ${work}/Environment.idt)
# The actions at their places in Windows Installer's own sequence.
run(${msi_msibuild} ${msi}
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)"
  -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
  -q "UPDATE Component SET Condition = 'NOT (${for_every_user})' WHERE Component = 'UserPath'"
  -q "UPDATE Component SET Condition = '${for_every_user}' WHERE Component = 'SystemPath'"
  -q "UPDATE CustomAction SET Type = 51 WHERE Action = 'MachineFolder'"
  -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('MachineFolder', '${for_every_user}', 990)"
  -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('MachineFolder', '${for_every_user}', 990)")
# Called directly: the template's semicolon would split the argument in run().
execute_process(COMMAND ${msi_msibuild} ${msi} -s "report-filter ${VERSION}"
  "the report-filter developers" "${platform};1033" "${package_code}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msi_package.cmake: msibuild -s failed (${status})")
endif()

file(COPY ${msi} DESTINATION ${OUTPUT_DIR})
file(SHA256 ${OUTPUT_DIR}/${name} sum)
file(WRITE ${OUTPUT_DIR}/${name}.sha256 "${sum}  ${name}\n")
file(REMOVE_RECURSE ${work})
message(STATUS "made ${OUTPUT_DIR}/${name}")
