/*
 * Starts the program under test through the Win32 API, waits for it to end, and returns its exit
 * code with what it wrote. Arguments become one quoted UTF-16 command line, since Windows passes a
 * process a single string. The standard streams are inheritable handles opened here before the
 * start; output goes to files in the working folder, so no pipe has to be drained while waiting.
 * If a handle can't be opened or the process can't be created, the status stays -1. Two runs in
 * the same folder must not overlap, as they share the output file names.
 */
#include "run_program.hpp"
#include "test_files.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif

namespace {

// Returns the UTF-16 form of UTF-8 text.
std::wstring widened(const std::string& text) {
    // MultiByteToWideChar fails on a length of zero, so empty text is answered first.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int wide_size = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
    return wide;
}

// Returns `argument` quoted for a command line, so that the C runtime of the
// started program splits it back out unchanged: backslashes count only
// before a quote, where they are doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A backslash and a quote in a row come out as three backslashes and the quote: two for
        // the literal backslash, one to escape the quote. Before other characters the run is
        // copied as it is.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(backslashes * 2, L'\\');
    text.push_back(L'"');
    return text;
}

// Opens `path` as a handle the started program inherits.
HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input, output_sink sink) {
    const std::filesystem::path out_file = folder / ".program-out";
    const std::filesystem::path err_file = folder / ".program-err";
    // Absolute from the tests' own folder: the program starts in `folder`.
    const wchar_t* named = _wgetenv(L"REPORT_FILTER_PROGRAM");
    const std::filesystem::path program = std::filesystem::absolute(
        named != nullptr && *named != 0 ? std::filesystem::path(named)
                                        : std::filesystem::path(REPORT_FILTER_PROGRAM));
    std::wstring command_line = quoted(program.wstring());
    for (const std::string& argument : arguments)
        command_line += L" " + quoted(widened(argument));

    // Opened by this process, so a relative `input` is resolved in the tests' folder, not in
    // `folder`.
    HANDLE in = inheritable(input.empty() ? std::filesystem::path(L"NUL") : input,
                            GENERIC_READ, OPEN_EXISTING);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (sink == output_sink::closed_pipe) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE reader = INVALID_HANDLE_VALUE;
        // Both ends are inheritable. The reader must be closed before the start, or the program
        // would inherit it and its writes would find a reader.
        if (CreatePipe(&reader, &out, &inherit, 0) != 0)
            CloseHandle(reader);
    } else {
        out = inheritable(out_file, GENERIC_WRITE, CREATE_ALWAYS);
    }
    HANDLE err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
    program_run run;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
        err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        // The command line is passed as a writable buffer because CreateProcessW may modify it.
        // Inheritance must be on (TRUE) for the three standard handles to reach the program.
        if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                           nullptr, folder.c_str(), &startup, &process) != 0) {
            DWORD code = 0;
            if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(process.hProcess, &code) != 0)
                run.status = static_cast<int>(code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    for (HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    run.out = read_file(out_file);
    run.err = read_file(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return run;
}
