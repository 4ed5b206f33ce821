// The program started as Windows' own launchers start a console program,
// and its console joined to read the window's screen and type at its
// keyboard, as a person at the window would: the harness of
// windows_start_test.cpp.  Each start has a time limit, so that a program
// that waits for a key where no one can press one fails the test instead of
// hanging it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program_windows.hpp"

// How long a start may take to end, or to show what the test waits for: a
// program that waits for a key never ends by itself.
constexpr DWORD time_limit_ms = 15000;

// How long a start in a window is left alone before the test first joins
// its console to read the screen: the program counts the processes of its
// console as it starts (the test, joined, would be one), and it does so
// before anything else.
constexpr DWORD settle_ms = 1500;

// How the program is started.  The shell's starts and another launcher's
// go through the launcher, which gives the program the startup information
// and standard handles that the test gave it, in a new console.
enum class start_kind {
    no_window,       // CREATE_NO_WINDOW
    hidden_console,  // by the shell, a new console, STARTF_USESHOWWINDOW with SW_HIDE
    explorer,        // by the shell, a new console, STARTF_USESHOWWINDOW with SW_SHOWNORMAL
    zeroed_startup,  // by the shell, a new console, startup information all zero
    error_taken,     // as Explorer, but standard error is the launcher's file
    input_from_nul,  // as Explorer, but standard input is NUL
    other_launcher,  // as Explorer, but by a launcher of another name
    test_shown,      // as Explorer, but by this test itself
    cmd,             // cmd /c, in cmd's console
};

// Returns how a start of this kind is named in the test's messages.
const char* name_of(start_kind how);

// Whether a start of this kind shows a console window, which needs a display.
bool shows_a_window(start_kind how);

// Whether a start of this kind is made by the launcher named explorer.exe.
bool by_the_shell(start_kind how);

// Whether console windows can be shown here: always on Windows itself;
// under wine, only with an X server to show them on.
bool windows_can_be_shown();

// A started program, ended with everything it started when the test is
// done with it: a program that waits for a key would otherwise stay.
struct started_program {
    HANDLE job = nullptr;
    HANDLE process = nullptr;
    DWORD id = 0;
    ULONGLONG started_at = 0;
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

// Starts the program under test with `arguments` in `folder`, as `how`
// says.  A start in a new console gets that console's standard handles,
// but for standard error taken into the file `error_file`
// (start_kind::error_taken) or standard input from NUL
// (start_kind::input_from_nul); cmd's gets `cmd_redirect` added to its
// command line (" 2>usage.txt").  Returns false when it cannot be started.
bool start_as(start_kind how, const std::vector<std::wstring>& arguments,
              const std::filesystem::path& folder, started_program& started,
              const std::wstring& cmd_redirect = {}, const std::filesystem::path& error_file = {});

// Waits up to `ms` for a started program to end.  Returns its exit status,
// or -1 when it still runs.
int status_within(const started_program& started, DWORD ms);

// A key that the test presses.
enum class key { y, shift_then_y, c, n, n_then_y, enter, down_arrow, f5, shift_alone, y_down, y_up };

// The console of a started program, joined for as long as this lives, to
// read its screen and type at its keyboard: the test leaves any console of
// its own first, as a process has one at most.  Joined only once the
// program has settled (settle_ms).
class joined_console {
public:
    explicit joined_console(const started_program& started) {
        const ULONGLONG settled = started.started_at + settle_ms;
        if (const ULONGLONG now = GetTickCount64(); now < settled)
            Sleep(static_cast<DWORD>(settled - now));
        FreeConsole();
        joined_ = AttachConsole(started.id) != 0;
    }
    ~joined_console() {
        if (joined_)
            FreeConsole();
    }
    joined_console(const joined_console&) = delete;
    joined_console& operator=(const joined_console&) = delete;

    bool joined() const { return joined_; }

    // Presses `k` at the console's keyboard.
    bool press(key k) const;

    // Returns what the window shows, its rows one after another, so that a
    // line wrapped at the window's edge reads whole, with every run of
    // blanks as one blank; "" when it cannot be read.
    std::string screen() const;

private:
    bool joined_ = false;
};

// Returns `text` with every run of blanks and line ends as one blank, as
// screen() shows it.
std::string as_shown(const std::string& text);

// Returns the count of characters on the screen that are not blank.
std::size_t non_blank(const std::string& shown);

// Returns how many times `text` is in what a window shows.
std::size_t times_shown(const std::string& shown, const std::string& text);

// Waits, up to the time limit, until the window of a started program shows
// `wanted`, or the program ends.  Returns what the window shows then.
std::string wait_until_shown(const started_program& started, const std::string& wanted);

// Presses `k` at a started program's console until the window no longer
// shows `waiting` (a key pressed before the program reads the keyboard may
// be thrown away), or the program ends, up to the time limit.  Returns
// whether it went on.
bool press_until_past(const started_program& started, key k, const std::string& waiting);
