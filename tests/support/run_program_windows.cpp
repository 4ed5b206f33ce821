#include "run_program.hpp"
#include "run_program_windows.hpp"

#include "test_files.hpp"

#include <cstdio>
#include <cstdlib>

#ifndef REPORT_FILTER_PROGRAM
#error "REPORT_FILTER_PROGRAM names the program under test"
#endif

namespace {

// Returns the UTF-16 form of UTF-8 text.
std::wstring widened(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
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
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(backslashes * 2, L'\\');
    text.push_back(L'"');
    return text;
}

// Returns the command line that starts the program under test with
// `arguments`.
std::wstring command_line_for(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments) {
    std::wstring command_line = quoted(program.wstring());
    for (const std::string& argument : arguments)
        command_line += L" " + quoted(widened(argument));
    return command_line;
}

// Marks each handle that is not null as one that a started program inherits,
// or as one that it does not.
void set_inherited(const HANDLE (&handles)[3], bool inherited) {
    for (HANDLE handle : handles)
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, inherited ? HANDLE_FLAG_INHERIT : 0);
}

}  // namespace

std::filesystem::path program_under_test() {
    const wchar_t* named = _wgetenv(L"REPORT_FILTER_PROGRAM");
    return std::filesystem::absolute(named != nullptr && *named != 0
                                         ? std::filesystem::path(named)
                                         : std::filesystem::path(REPORT_FILTER_PROGRAM));
}

HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition,
                   DWORD flags) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, flags, nullptr);
}

HANDLE start_with_handles(const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder, HANDLE in, HANDLE out,
                          HANDLE err) {
    const std::filesystem::path program = program_under_test();
    std::wstring command_line = command_line_for(program, arguments);
    // Every inheritable handle of the test goes to the program, so the three
    // are inheritable only while it starts: a handle of the test's own
    // passed on by mistake would keep a pipe open after the test closes it.
    const HANDLE handed_over[3] = {in, out, err};
    set_inherited(handed_over, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // wine, on a machine loaded by many tests at once, now and then fails a
    // start that succeeds when tried again; the program has not run, so a
    // second try tests the same thing.  A program that cannot start fails
    // every try.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(200);
        started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                 nullptr, folder.c_str(), &startup, &process) != 0;
        if (!started)
            std::fprintf(stderr, "CreateProcessW failed: error %lu\n", GetLastError());
    }
    set_inherited(handed_over, false);
    if (!started)
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

int wait_for_exit(HANDLE process) {
    DWORD code = 0;
    int status = -1;
    if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code) != 0)
        status = static_cast<int>(code);
    CloseHandle(process);
    return status;
}

program_run run_program(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::filesystem::path& input, output_sink sink) {
    const std::filesystem::path out_file = folder / ".program-out";
    const std::filesystem::path err_file = folder / ".program-err";

    HANDLE in = inheritable(input.empty() ? std::filesystem::path(L"NUL") : input,
                            GENERIC_READ, OPEN_EXISTING);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (sink == output_sink::closed_pipe) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE reader = INVALID_HANDLE_VALUE;
        if (CreatePipe(&reader, &out, &inherit, 0) != 0)
            CloseHandle(reader);
    } else {
        out = inheritable(out_file, GENERIC_WRITE, CREATE_ALWAYS);
    }
    HANDLE err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
    program_run run;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
        err != INVALID_HANDLE_VALUE) {
        if (HANDLE process = start_with_handles(arguments, folder, in, out, err))
            run.status = wait_for_exit(process);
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

struct live_program {
    HANDLE process = nullptr;
    HANDLE input = INVALID_HANDLE_VALUE;   // write end of the program's standard input
    HANDLE output = INVALID_HANDLE_VALUE;  // read end of its standard output
    std::filesystem::path err_file;
};

namespace {

void close_if_open(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr)
        CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// Makes a pipe whose `child_end` (0 the read end, 1 the write end) the
// started program inherits and whose other end stays with the test alone:
// an inherited copy of the test's end would keep the pipe open after the
// test closes it.
bool make_pipe(HANDLE (&ends)[2], int child_end) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreatePipe(&ends[0], &ends[1], &inherit, 0) != 0 &&
           SetHandleInformation(ends[1 - child_end], HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

void live_program_ender::operator()(live_program* program) const {
    close_if_open(program->input);
    close_if_open(program->output);
    if (program->process != nullptr) {
        TerminateProcess(program->process, 255);
        WaitForSingleObject(program->process, INFINITE);
        CloseHandle(program->process);
    }
    std::error_code ignored;
    std::filesystem::remove(program->err_file, ignored);
    delete program;
}

live_handle start_live(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, live_input) {
    live_handle program(new live_program);
    program->err_file = folder / ".program-err";
    HANDLE in[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    HANDLE out[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    HANDLE err = inheritable(program->err_file, GENERIC_WRITE, CREATE_ALWAYS);
    bool started = false;
    if (make_pipe(in, 0) && make_pipe(out, 1) && err != INVALID_HANDLE_VALUE) {
        program->process = start_with_handles(arguments, folder, in[0], out[1], err);
        started = program->process != nullptr;
    }
    program->input = in[1];
    program->output = out[0];
    close_if_open(in[0]);
    close_if_open(out[1]);
    close_if_open(err);
    if (!started)
        return nullptr;
    return program;
}

bool write_live(live_program& program, std::string_view piece) {
    while (!piece.empty()) {
        DWORD wrote = 0;
        if (WriteFile(program.input, piece.data(), static_cast<DWORD>(piece.size()), &wrote,
                      nullptr) == 0 ||
            wrote == 0)
            return false;
        piece.remove_prefix(wrote);
    }
    return true;
}

bool read_live(live_program& program, std::string& out, std::chrono::milliseconds wait) {
    // Anonymous pipes cannot be waited on: look every few milliseconds.
    const ULONGLONG give_up = GetTickCount64() + static_cast<ULONGLONG>(wait.count());
    for (;;) {
        DWORD available = 0;
        if (PeekNamedPipe(program.output, nullptr, 0, nullptr, &available, nullptr) == 0)
            return false;  // the program has closed its end
        if (available != 0) {
            std::string chunk(available, '\0');
            DWORD got = 0;
            if (ReadFile(program.output, chunk.data(), available, &got, nullptr) == 0)
                return false;
            out.append(chunk, 0, got);
            return true;
        }
        if (GetTickCount64() >= give_up)
            return true;
        Sleep(5);
    }
}

program_run finish_live(live_program& program) {
    program_run run;
    close_if_open(program.input);
    const ULONGLONG give_up = GetTickCount64() + 30000;
    while (read_live(program, run.out, std::chrono::milliseconds(100)) &&
           GetTickCount64() < give_up) {
    }
    close_if_open(program.output);
    if (GetTickCount64() >= give_up)
        TerminateProcess(program.process, 255);
    DWORD code = 0;
    if (WaitForSingleObject(program.process, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(program.process, &code) != 0)
        run.status = static_cast<int>(code);
    CloseHandle(program.process);
    program.process = nullptr;
    run.err = read_file(program.err_file);
    return run;
}
