/*
 * Starts the built program in one of several ways, joins its console, types keys there and reads
 * the screen back as one line of text. A start fills a started_program, whose id picks the console
 * to join, whose process handle gives the exit status and whose job ends whatever is left running.
 * The waiting functions join the console anew on each pass and leave it at the end of that pass,
 * since this process can be attached to only one. Screen text and expected text are both reduced
 * to single blanks before they are compared.
 */
#include "console_window.hpp"

#include <cstdlib>
#include <system_error>

#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

// Returns the launcher's file named as the shell, or under its own name.
fs::path launcher(bool as_the_shell) {
    // Resolved against the test's own current folder, as start_as gives the process it starts
    // another one.
    return fs::absolute(as_the_shell ? fs::path(SHELL_LAUNCHER) : fs::path(OTHER_LAUNCHER));
}

// Returns `argument` quoted for a command line (no argument here holds a
// quote or ends in a backslash).
std::wstring quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// Returns the console input records of pressing and releasing `k`.
std::vector<INPUT_RECORD> records_of(key k) {
    // One key event; `shift` becomes the whole control key state of its record.
    struct stroke { WORD virtual_key; wchar_t character; bool down; DWORD shift; };
    std::vector<stroke> strokes;
    // Adds two strokes, down then up, so n_then_y yields four records in the order N down, N up, Y
    // down, Y up.
    const auto press = [&strokes](WORD vk, wchar_t c, DWORD shift = 0) {
        strokes.push_back({vk, c, true, shift});
        strokes.push_back({vk, c, false, shift});
    };
    switch (k) {
    case key::y: press('Y', L'y'); break;
    case key::c: press('C', L'c'); break;
    case key::n: press('N', L'n'); break;
    case key::n_then_y: press('N', L'n'); press('Y', L'y'); break;  // typed ahead
    case key::enter: press(VK_RETURN, L'\r'); break;
    case key::down_arrow: press(VK_DOWN, 0); break;
    case key::f5: press(VK_F5, 0); break;
    case key::shift_alone: press(VK_SHIFT, 0, SHIFT_PRESSED); break;
    case key::y_down: strokes.push_back({'Y', L'y', true, 0}); break;  // held down
    case key::y_up: strokes.push_back({'Y', L'y', false, 0}); break;   // let go
    case key::shift_then_y:
        // As a keyboard sends a capital: Shift goes down first, alone.
        strokes.push_back({VK_SHIFT, 0, true, SHIFT_PRESSED});
        press('Y', L'Y', SHIFT_PRESSED);
        strokes.push_back({VK_SHIFT, 0, false, 0});
        break;
    }
    // The records start zeroed, so fields not set below, such as the scan code, stay 0.
    std::vector<INPUT_RECORD> records(strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        records[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
        event.bKeyDown = strokes[i].down;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = strokes[i].virtual_key;
        event.uChar.UnicodeChar = strokes[i].character;
        event.dwControlKeyState = strokes[i].shift;
    }
    return records;
}

}  // namespace

const char* name_of(start_kind how) {
    switch (how) {
    case start_kind::no_window:
        return "CREATE_NO_WINDOW";
    case start_kind::hidden_console:
        return "a new console, hidden";
    case start_kind::explorer:
        return "a new console, shown (Explorer)";
    case start_kind::zeroed_startup:
        return "a new console, zeroed startup information";
    case start_kind::error_taken:
        return "a new console, shown, standard error taken";
    case start_kind::input_from_nul:
        return "a new console, shown, standard input NUL";
    case start_kind::other_launcher:
        return "a new console, shown, by another launcher";
    case start_kind::test_shown:
        return "a new console, shown, by the test";
    case start_kind::cmd:
        return "cmd /c";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

bool shows_a_window(start_kind how) {
    return how != start_kind::no_window && how != start_kind::hidden_console;
}

// start_as asks this twice: to decide whether a launcher is needed at all, and which of the two
// launcher files to run.
bool by_the_shell(start_kind how) {
    switch (how) {
    case start_kind::hidden_console:
    case start_kind::explorer:
    case start_kind::zeroed_startup:
    case start_kind::error_taken:
    case start_kind::input_from_nul:
        return true;
    default:
        return false;
    }
}

bool windows_can_be_shown() {
    // Wine's ntdll exports this function and Windows' own does not.
    const bool under_wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const wchar_t* display = _wgetenv(L"DISPLAY");
    return !under_wine || (display != nullptr && *display != 0);
}

bool start_as(start_kind how, const std::vector<std::wstring>& arguments, const fs::path& folder,
              started_program& started, const std::wstring& cmd_redirect,
              const fs::path& error_file) {
    std::wstring command_line = quoted(program_under_test().wstring());
    for (const std::wstring& argument : arguments)
        command_line += L" " + quoted(argument);
    // Left empty for a direct start: CreateProcessW then gets null and takes the program from the
    // first quoted word of the command line.
    std::wstring application;
    if (how == start_kind::cmd) {
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        application = fs::path(system) / L"cmd.exe";
        // /s: cmd takes off the outer quotes and runs the rest as typed.
        command_line = L"cmd.exe /s /c \"" + command_line + cmd_redirect + L"\"";
    }
    // The launcher writes the id of the program it started to this file.
    const bool launched = by_the_shell(how) || how == start_kind::other_launcher;
    // The process id in the name keeps test processes that run at the same time from reading each
    // other's file.
    const fs::path id_file =
        fs::temp_directory_path() /
        (L"report-filter-launched-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    if (launched) {
        std::error_code ignored;
        // Every launched start of this process uses the same name, so a file left by an earlier
        // one would be read below as this program's id.
        fs::remove(id_file, ignored);
        const std::wstring launcher_path = launcher(by_the_shell(how)).wstring();
        application = launcher_path;
        // The launcher skips its own path and the id file, then runs the remainder unchanged, so
        // the program's quoted command line has to come last.
        command_line =
            quoted(launcher_path) + L" " + quoted(id_file.wstring()) + L" " + command_line;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE handed = nullptr;
    if (how == start_kind::error_taken) {
        handed = inheritable(error_file, GENERIC_WRITE, CREATE_ALWAYS);
        startup.hStdError = handed;
    } else if (how == start_kind::input_from_nul) {
        handed = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
        startup.hStdInput = handed;
    }
    // Fails before any process or job exists, so `started` is still untouched.
    if (handed == INVALID_HANDLE_VALUE)
        return false;
    if (handed != nullptr)
        startup.dwFlags |= STARTF_USESTDHANDLES;  // the null handles are the new console's
    // The launcher itself needs no console: it opens the program's.
    DWORD flags = CREATE_SUSPENDED | (launched ? DETACHED_PROCESS : CREATE_NEW_CONSOLE);
    // For a launched start these settings go to the launcher, which passes the show state and the
    // standard handles on to the program. zeroed_startup sets no flag, so its wShowWindow of 0 is
    // not taken as a request to hide the window.
    switch (how) {
    case start_kind::no_window:
        flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
        break;
    case start_kind::hidden_console:
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        break;
    case start_kind::zeroed_startup:
        break;
    case start_kind::explorer:
    case start_kind::error_taken:
    case start_kind::input_from_nul:
    case start_kind::other_launcher:
    case start_kind::test_shown:
    case start_kind::cmd:
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        break;
    }
    started.job = CreateJobObjectW(nullptr, nullptr);
    PROCESS_INFORMATION process{};
    // The command line is passed as writable data because CreateProcessW may change it in place.
    // Handles are inherited only when one was opened for this start.
    const bool created =
        CreateProcessW(application.empty() ? nullptr : application.c_str(), command_line.data(),
                       nullptr, nullptr, handed != nullptr, flags, nullptr, folder.c_str(),
                       &startup, &process) != 0;
    // The child has its own inherited copy by now, so this one is closed whether or not the start
    // succeeded.
    if (handed != nullptr)
        CloseHandle(handed);
    if (!created)
        return false;
    // Done while the process is still suspended: whatever it starts later then belongs to the job
    // too, and ends with it when `started` is destroyed.
    if (started.job != nullptr)
        AssignProcessToJobObject(started.job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    started.process = process.hProcess;
    started.id = process.dwProcessId;
    // joined_console counts its settling time from here.
    started.started_at = GetTickCount64();
    if (launched) {
        // The program's console is joined by its id, and its exit status is
        // the launcher's.
        // Read once more after the launcher ends: it may end, with the
        // program, as soon as it has written the id.
        started.id = 0;
        const auto read_id = [&] {
            std::error_code absent;
            // A whole file holds at least one digit and the line feed. For a missing file the size
            // comes back as the largest value, which also passes `> 1`, so the error has to be
            // checked as well.
            if (fs::file_size(id_file, absent) > 1 && !absent) {
                const std::string text = read_file(id_file);
                if (text.back() == '\n')  // written whole
                    started.id = static_cast<DWORD>(std::stoul(text));
            }
        };
        // Waits in steps of 50 ms and reads after each wait, so the pass that sees the launcher
        // end still reads the file once.
        for (bool launcher_ended = false; started.id == 0 && !launcher_ended &&
                                          GetTickCount64() < started.started_at + time_limit_ms;) {
            launcher_ended = WaitForSingleObject(started.process, 50) != WAIT_TIMEOUT;
            read_id();
        }
        std::error_code ignored;
        fs::remove(id_file, ignored);
        // The program settles from its own start, which on a busy machine
        // may come well after the launcher's.
        started.started_at = GetTickCount64();
        // Even when no id came, `started` already owns the job and the process, and its destructor
        // ends them.
        return started.id != 0;
    }
    return true;
}

int status_within(const started_program& started, DWORD ms) {
    DWORD code = 0;
    // With `ms` 0 this only polls. A failed wait or query gives -1 as well.
    if (WaitForSingleObject(started.process, ms) != WAIT_OBJECT_0 ||
        GetExitCodeProcess(started.process, &code) == 0)
        return -1;
    return static_cast<int>(code);
}

std::string as_shown(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r';
        // Leading blanks are dropped, but a run at the end stays as one: "a\r\n  b\n" becomes "a b
        // ".
        if (blank && (shown.empty() || shown.back() == ' '))
            continue;
        shown.push_back(blank ? ' ' : c);
    }
    return shown;
}

std::size_t non_blank(const std::string& shown) {
    std::size_t count = 0;
    for (const char c : shown)
        count += c != ' ';
    return count;
}

std::size_t times_shown(const std::string& shown, const std::string& text) {
    const std::string wanted = as_shown(text);
    std::size_t count = 0;
    // The search resumes behind each match, so overlapping matches count once.
    for (std::size_t at = shown.find(wanted); at != std::string::npos;
         at = shown.find(wanted, at + wanted.size()))
        ++count;
    return count;
}

std::string wait_until_shown(const started_program& started, const std::string& wanted) {
    std::string shown;
    // The first join may sleep for the settling time, so that is added to the limit: 1500 + 15000
    // ms.
    const ULONGLONG give_up = GetTickCount64() + settle_ms + time_limit_ms;
    while (GetTickCount64() < give_up) {
        {
            const joined_console console(started);
            shown = console.screen();
        }
        // The screen is read before the end is checked, so a program that ends in between still
        // has its last read screen returned.
        if (shown.find(as_shown(wanted)) != std::string::npos || status_within(started, 0) != -1)
            break;
        Sleep(150);
    }
    return shown;
}

bool press_until_past(const started_program& started, key k, const std::string& waiting) {
    const ULONGLONG give_up = GetTickCount64() + time_limit_ms;
    while (GetTickCount64() < give_up) {
        std::string shown;
        {
            const joined_console console(started);
            if (console.joined())
                console.press(k);
            // Gives the program time to take the key and redraw before the screen is read; if it
            // did not, the next pass presses the key again.
            Sleep(300);
            shown = console.screen();
        }
        if (status_within(started, 0) != -1)
            return true;
        // The text waited for is followed by more once the key is taken.
        const std::size_t at = shown.rfind(as_shown(waiting));
        // The last showing counts, and the 1 allows for the blank that the empty cells behind it
        // collapse into. For "Go on?" at 0, "Go on? " has 7 characters, not more than 0 + 6 + 1,
        // so it still waits; "Go on? y " has 9 and is past it.
        if (at != std::string::npos && shown.size() > at + as_shown(waiting).size() + 1)
            return true;
    }
    return false;
}

bool joined_console::press(key k) const {
    // CONIN$ is the input of the console this process is attached to, whatever its own standard
    // input is.
    HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr);
    if (keyboard == INVALID_HANDLE_VALUE)
        return false;
    const std::vector<INPUT_RECORD> records = records_of(k);
    DWORD written = 0;
    const bool typed = WriteConsoleInputW(keyboard, records.data(),
                                          static_cast<DWORD>(records.size()), &written) != 0;
    CloseHandle(keyboard);
    // A partly written batch counts as a failure, since a key could be left down without its
    // release.
    return typed && written == records.size();
}

std::string joined_console::screen() const {
    // CONOUT$ opens the joined console's active screen buffer, even when the test's own output is
    // redirected.
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring cells;
    if (GetConsoleScreenBufferInfo(screen, &info) != 0) {
        // Covers the whole buffer, not only the visible part: 80 columns by 25 rows give 2000
        // cells. The read runs on from row to row without line ends.
        cells.resize(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y);
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()),
                                    {0, 0}, &read);
        // Cuts off cells that were not filled; a failed read leaves 0 and so an empty text.
        cells.resize(read);
    }
    CloseHandle(screen);
    std::string text;
    for (const wchar_t c : cells) {
        const bool blank = c == L' ' || c == 0;
        if (blank && (text.empty() || text.back() == ' '))
            continue;
        // Characters outside ASCII become '?', so a text to be looked for on the screen must be
        // plain ASCII to match.
        text.push_back(blank ? ' ' : c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}
