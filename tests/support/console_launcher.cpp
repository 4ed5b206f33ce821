// A launcher for windows_start_test: starts a console program in a new
// console of its own, with the startup information that it was itself
// given (how the window is shown, the standard handles), waits for it and
// ends with its exit status.  The program then sees this launcher as the
// process that started it, under whatever name the launcher's file has:
// copied to a file named explorer.exe it stands for the Windows shell;
// under any other name, for Task Scheduler, `start /wait`, a script host's
// Run or any program that opens a shown console for another.
//
//   console_launcher ID-FILE PROGRAM [ARGUMENT...]
//
// ID-FILE receives the started program's process id, in decimal, once it
// runs, so that the test can join its console; the rest of the command line
// is the program's own, as written.  Exit status: the program's, or 255
// when it cannot be started.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// Returns the command line after its first `skip` arguments, each a word
// or a quoted string without quotes inside (as windows_start_test writes
// them), its leading blanks taken off.
const wchar_t* after_arguments(const wchar_t* line, int skip) {
    for (int i = 0; i < skip; ++i) {
        while (*line == L' ' || *line == L'\t')
            ++line;
        if (*line == L'"') {
            line = std::wcschr(line + 1, L'"');
            if (line == nullptr)
                return L"";
            ++line;
        } else {
            while (*line != 0 && *line != L' ' && *line != L'\t')
                ++line;
        }
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

// Writes `id` in decimal to the file at `path`.  Returns whether it did.
bool write_id(const std::wstring& path, DWORD id) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const std::string text = std::to_string(id) + "\n";
    DWORD written = 0;
    const bool done = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
                                nullptr) != 0 &&
                      written == text.size();
    return CloseHandle(file) != 0 && done;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 255;
    std::wstring command_line = after_arguments(GetCommandLineW(), 2);
    // The startup information this launcher was given goes on as it came:
    // how the window is to be shown, and standard handles (null for the new
    // console's own) where there were any.
    STARTUPINFOW given{};
    given.cb = sizeof given;
    GetStartupInfoW(&given);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = given.dwFlags & (STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES);
    startup.wShowWindow = given.wShowWindow;
    const bool handles = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    if (handles) {
        startup.hStdInput = given.hStdInput;
        startup.hStdOutput = given.hStdOutput;
        startup.hStdError = given.hStdError;
    }
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, handles,
                       CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process) == 0)
        return 255;
    CloseHandle(process.hThread);
    const bool told = write_id(argv[1], process.dwProcessId);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 255;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return told ? static_cast<int>(status) : 255;
}
