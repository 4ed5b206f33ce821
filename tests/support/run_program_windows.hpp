// Starting the program under test on Windows with standard handles of the
// test's own choosing: a file opened one way or another, a pipe, a folder,
// or none at all.  run_program and start_live are built on this.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// Returns the path of the program under test (run_program.hpp says which),
// absolute from the tests' own folder, since the program starts in another.
std::filesystem::path program_under_test();

// Opens `path` with `access` (GENERIC_READ, FILE_APPEND_DATA...) as a handle
// that a started program can inherit; INVALID_HANDLE_VALUE when it cannot.
// `flags` are CreateFileW's: FILE_FLAG_BACKUP_SEMANTICS opens a folder.
HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL);

// Starts the program under test with `arguments` in the working folder
// `folder`, with `in`, `out` and `err` as its standard input, output and
// error: a null handle is a standard stream the program starts without.
// Only these three are handed over, whether or not they were opened to be
// inherited; the caller keeps and closes its own.  Returns the process
// handle, or null when the program cannot be started.
HANDLE start_with_handles(const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder, HANDLE in, HANDLE out, HANDLE err);

// Waits for a started program to end and closes its handle.  Returns its
// exit status.
int wait_for_exit(HANDLE process);
