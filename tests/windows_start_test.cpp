// The program started as Windows' own launchers start a console program:
//  - with no window (CREATE_NO_WINDOW), as build tools, editors and
//    scripting languages' subprocess calls do;
//  - in a new console whose window is hidden (SW_HIDE), as a scheduled task
//    that runs whether a user is logged on or not, or a service, does;
//  - in a new console of its own, shown, as Explorer does for a
//    double-click or for reports dropped on the program;
//  - by `cmd /c`, in the console that it shares with cmd.
// Where no one can press a key the program must end at once, with the usage
// and status 2; from Explorer it explains and waits for a key, and asks
// before it replaces an existing output, which stays byte for byte as it
// was until the answer is yes.  The test reads what the program says on
// standard error, sent to a file, and types at its console's keyboard, as a
// person at its window would.  Each start has a time limit: a program that
// waits for a key where no one can press one fails the test instead of
// hanging it.
//
// A shown console window needs a display: under wine, the DISPLAY of an X
// server (the CI stage starts Xvfb); without one, those starts are skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "reference_model.hpp"
#include "run_program_windows.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {


// How long a start where no one is at the keyboard may take to end: a
// program that waits for a key never ends by itself.
constexpr DWORD time_limit_ms = 15000;

// How the program is started.
enum class start_kind { no_window, hidden_console, explorer, cmd };

const char* name_of(start_kind how) {
    switch (how) {
    case start_kind::no_window:
        return "CREATE_NO_WINDOW";
    case start_kind::hidden_console:
        return "a new console, hidden";
    case start_kind::explorer:
        return "a new console, shown (Explorer)";
    case start_kind::cmd:
        return "cmd /c";
    }
    return "?";
}

// Whether a start of this kind shows a console window, which needs a display.
bool shows_a_window(start_kind how) {
    return how == start_kind::explorer || how == start_kind::cmd;
}

// Whether console windows can be shown here: always on Windows itself;
// under wine, only with an X server to show them on.
bool windows_can_be_shown() {
    const bool under_wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const wchar_t* display = _wgetenv(L"DISPLAY");
    return !under_wine || (display != nullptr && *display != 0);
}

// Returns `argument` quoted for a command line (no argument here holds a
// quote or ends in a backslash).
std::wstring quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// A started program, ended with everything it started when the test is
// done with it: a program that waits for a key would otherwise stay.
struct started_program {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    DWORD id = 0;
    started_program() = default;
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;
    ~started_program() {
        if (job != nullptr) {
            TerminateJobObject(job, 255);
            CloseHandle(job);
        }
        if (process != nullptr)
            CloseHandle(process);
    }
};

// Where a start's standard error goes.
struct error_sink {
    // Added to cmd's command line, for a cmd start: " 2>usage.txt".
    std::wstring cmd_redirect = {};
    // For a start in a new console: a file that takes the place of the
    // console as standard error, so that the test reads what the program
    // says without joining its console.  A test that joined it while the
    // program starts would be counted among the console's processes, and
    // the console would not be the program's own.  Standard input and
    // output stay the console's.
    fs::path file = {};
};

// Starts the program under test with `arguments` in `folder`, as `how` says,
// with no standard handles of the test's: each start finds its own, but
// for standard error as `err` says.  Returns false when it cannot be
// started.
bool start_as(start_kind how, const std::vector<std::wstring>& arguments, const fs::path& folder,
              started_program& started, const error_sink& err = {}) {
    std::wstring command_line = quoted(program_under_test().wstring());
    for (const std::wstring& argument : arguments)
        command_line += L" " + quoted(argument);
    std::wstring application;
    if (how == start_kind::cmd) {
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        application = fs::path(system) / L"cmd.exe";
        // /s: cmd takes off the outer quotes and runs the rest as typed.
        command_line = L"cmd.exe /s /c \"" + command_line + err.cmd_redirect + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE err_file = nullptr;
    if (!err.file.empty()) {
        err_file = inheritable(err.file, GENERIC_WRITE, CREATE_ALWAYS);
        if (err_file == INVALID_HANDLE_VALUE)
            return false;
        // The null handles are the new console's.
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdError = err_file;
    }
    DWORD flags = CREATE_SUSPENDED;
    switch (how) {
    case start_kind::no_window:
        flags |= CREATE_NO_WINDOW;
        break;
    case start_kind::hidden_console:
        flags |= CREATE_NEW_CONSOLE;
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        break;
    case start_kind::explorer:
    case start_kind::cmd:
        flags |= CREATE_NEW_CONSOLE;
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        break;
    }
    started.job = CreateJobObjectW(nullptr, nullptr);
    PROCESS_INFORMATION process{};
    const bool created =
        CreateProcessW(application.empty() ? nullptr : application.c_str(), command_line.data(),
                       nullptr, nullptr, err_file != nullptr, flags, nullptr, folder.c_str(),
                       &startup, &process) != 0;
    if (err_file != nullptr)
        CloseHandle(err_file);
    if (!created)
        return false;
    if (started.job != nullptr)
        AssignProcessToJobObject(started.job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    started.process = process.hProcess;
    started.id = process.dwProcessId;
    return true;
}

// Waits up to `ms` for a started program to end.  Returns its exit status,
// or -1 when it still runs.
int status_within(const started_program& started, DWORD ms) {
    DWORD code = 0;
    if (WaitForSingleObject(started.process, ms) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(started.process, &code) == 0)
        return -1;
    return static_cast<int>(code);
}

// The console of a started program, joined for as long as this lives, to
// type at its keyboard: the test leaves any console of its own first, as a
// process has one at most.
class joined_console {
public:
    explicit joined_console(DWORD process_id) {
        FreeConsole();
        joined_ = AttachConsole(process_id) != 0;
    }
    ~joined_console() {
        if (joined_)
            FreeConsole();
    }
    joined_console(const joined_console&) = delete;
    joined_console& operator=(const joined_console&) = delete;

    bool joined() const { return joined_; }

    // Types `key` (a letter or Enter) at the console's keyboard.
    bool type(wchar_t key) const {
        HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
        if (keyboard == INVALID_HANDLE_VALUE)
            return false;
        INPUT_RECORD press[2]{};
        for (int i = 0; i < 2; ++i) {
            KEY_EVENT_RECORD& event = press[i].Event.KeyEvent;
            press[i].EventType = KEY_EVENT;
            event.bKeyDown = i == 0;
            event.wRepeatCount = 1;
            event.wVirtualKeyCode = key == L'\r' ? VK_RETURN : static_cast<WORD>(towupper(key));
            event.uChar.UnicodeChar = key;
        }
        DWORD written = 0;
        const bool typed = WriteConsoleInputW(keyboard, press, 2, &written) != 0;
        CloseHandle(keyboard);
        return typed && written == 2;
    }

private:
    bool joined_ = false;
};

// Waits, up to the time limit, until `said` holds `wanted`, or the started
// program ends.  Returns what `said` holds then.
std::string wait_until_said(const started_program& started, const fs::path& said,
                            const std::string& wanted) {
    std::string text;
    const ULONGLONG give_up = GetTickCount64() + time_limit_ms;
    while (GetTickCount64() < give_up) {
        text = read_file(said);
        if (text.find(wanted) != std::string::npos || status_within(started, 100) != -1)
            break;
    }
    return read_file(said);
}

// Types `key` at the started program's console until it ends, up to the
// time limit (a key typed before it reads the keyboard may be thrown away).
// Returns its exit status, or -1 when it still runs.
int answer(const started_program& started, wchar_t key) {
    const ULONGLONG give_up = GetTickCount64() + time_limit_ms;
    while (GetTickCount64() < give_up) {
        {
            const joined_console console(started.id);
            if (console.joined())
                console.type(key);
        }
        if (const int status = status_within(started, 200); status != -1)
            return status;
    }
    return -1;
}

class WindowsStart : public folder_with_report {
protected:
    WindowsStart() : folder_with_report("report-filter-start-") {}
};

// The starts where no one can press a key, with no argument and with one:
// each ends within the time limit with status 2.  From cmd the usage is the
// whole of standard error (sent to a file), with no advice for a
// double-click.
TEST_F(WindowsStart, EndsAtOnceWhereNoOneCanPressAKey) {
    for (const start_kind how :
         {start_kind::no_window, start_kind::hidden_console, start_kind::cmd}) {
        if (shows_a_window(how) && !windows_can_be_shown()) {
            std::printf("skipped %s: no display for a console window\n", name_of(how));
            continue;
        }
        for (const std::vector<std::wstring>& arguments :
             {std::vector<std::wstring>{}, std::vector<std::wstring>{L"report.txt"}}) {
            const std::string name =
                std::string(name_of(how)) + ", " + std::to_string(arguments.size()) + " argument";
            started_program started;
            ASSERT_TRUE(start_as(how, arguments, folder, started, {.cmd_redirect = L" 2>usage.txt"}))
                << name;
            EXPECT_EQ(status_within(started, time_limit_ms), 2) << name;
            if (how == start_kind::cmd) {
                EXPECT_EQ(read_file(folder / "usage.txt"), as_written(usage_text)) << name;
            }
        }
    }
}

// Two paths where no one is at the keyboard, or from cmd: the output is
// replaced without a question, as always.
TEST_F(WindowsStart, TwoPathsRunAtOnceWhereNoOneIsAsked) {
    for (const start_kind how :
         {start_kind::no_window, start_kind::hidden_console, start_kind::cmd}) {
        if (shows_a_window(how) && !windows_can_be_shown())
            continue;
        write_file(folder / "copy.txt", earlier_result);
        started_program started;
        ASSERT_TRUE(start_as(how, {L"report.txt", L"copy.txt"}, folder, started)) << name_of(how);
        EXPECT_EQ(status_within(started, time_limit_ms), 0) << name_of(how);
        EXPECT_EQ(read_file(folder / "copy.txt"), crlf_written(reference_filter(report)))
            << name_of(how);
    }
}

class ExplorerStart : public WindowsStart {
protected:
    void SetUp() override {
        if (!windows_can_be_shown())
            GTEST_SKIP() << "no display for a console window";
        WindowsStart::SetUp();
    }
};

// A double-click: the usage and the advice, then a wait for a key, after
// which the window closes with status 2.
TEST_F(ExplorerStart, ADoubleClickExplainsAndWaitsForAKey) {
    started_program started;
    const fs::path said = folder / "said.txt";
    ASSERT_TRUE(start_as(start_kind::explorer, {}, folder, started, {.file = said}));
    const std::string shown = wait_until_said(started, said, "Press any key to close this window.");
    EXPECT_EQ(shown.substr(0, as_written(usage_text).size()), as_written(usage_text));
    EXPECT_NE(shown.find("Press any key to close this window."), std::string::npos) << shown;
    EXPECT_EQ(status_within(started, 2000), -1) << "ended without a key";
    EXPECT_EQ(answer(started, L'x'), 2);
}

// Two reports dropped on the program, the second of which exists: the
// question names both, the second stays byte for byte as it was while it
// is asked, a no leaves every file and ends with status 1, a yes runs the
// filter.
TEST_F(ExplorerStart, ADropOfTwoReportsAsksBeforeReplacingTheSecond) {
    const std::string other_report = "another report, kept whole\n";
    struct {
        wchar_t key;
        int status;
        std::string copy_after;
    } const answers[] = {
        {L'n', 1, other_report},
        {L'\r', 1, other_report},  // Enter: no is the default
        {L'y', 0, crlf_written(reference_filter(report))},
    };
    for (const auto& a : answers) {
        const std::string name = "answered " + std::to_string(static_cast<int>(a.key));
        write_file(folder / "second.txt", other_report);
        started_program started;
        const fs::path said = folder / "said.txt";
        ASSERT_TRUE(start_as(start_kind::explorer, {L"report.txt", L"second.txt"}, folder,
                             started, {.file = said}));
        const std::string shown = wait_until_said(started, said, "Replace it?");
        EXPECT_NE(shown.find("report.txt"), std::string::npos) << name << "\n" << shown;
        EXPECT_NE(shown.find("second.txt"), std::string::npos) << name << "\n" << shown;
        EXPECT_NE(shown.find("Replace it?"), std::string::npos) << name << "\n" << shown;
        EXPECT_EQ(status_within(started, 1000), -1) << name << ": ended without an answer";
        EXPECT_EQ(read_file(folder / "second.txt"), other_report) << name << ", while asked";
        EXPECT_EQ(answer(started, a.key), a.status) << name;
        EXPECT_EQ(read_file(folder / "second.txt"), a.copy_after) << name;
        EXPECT_EQ(read_file(folder / "report.txt"), report) << name;
        if (a.status != 0) {
            EXPECT_NE(read_file(said).find("second.txt: not replaced"), std::string::npos) << name;
        }
    }
}

// From Explorer with an output that does not exist yet, nothing would be
// lost: the filter runs at once.
TEST_F(ExplorerStart, TwoPathsWithANewOutputRunAtOnce) {
    started_program started;
    const fs::path said = folder / "said.txt";
    ASSERT_TRUE(start_as(start_kind::explorer, {L"report.txt", L"copy.txt"}, folder, started,
                         {.file = said}));
    EXPECT_EQ(status_within(started, time_limit_ms), 0);
    EXPECT_EQ(read_file(said), "");
    EXPECT_EQ(read_file(folder / "copy.txt"), crlf_written(reference_filter(report)));
}

}  // namespace
