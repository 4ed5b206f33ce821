#include "start_facts.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "shown_names.hpp"
#include "windows_handles.hpp"
#include <tlhelp32.h>

namespace {

// Returns the time at which the process `id` was created, or 0 when it
// cannot be had (the process has ended, or may not be asked).
ULONGLONG creation_time_of(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr)
        return 0;
    FILETIME created{}, ended{}, kernel{}, user{};
    const bool known = GetProcessTimes(process, &created, &ended, &kernel, &user) != 0;
    CloseHandle(process);
    return known ? (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime : 0;
}

// Returns the image name of the process that started this one, in UTF-8,
// from the system's list of processes; "" when it cannot be told.
std::string parent_image_name() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    // The list is taken at once; the parent may come before or after this
    // process in it.
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    std::vector<std::pair<DWORD, std::wstring>> names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
        names.emplace_back(entry.th32ProcessID, entry.szExeFile);
    }
    CloseHandle(snapshot);
    const auto found = std::find_if(names.begin(), names.end(),
                                    [parent](const auto& named) { return named.first == parent; });
    if (parent == 0 || found == names.end())
        return {};
    // A parent that has ended leaves its id to be given to a later process,
    // which started nothing here: one created after this process is not the
    // parent.  One that cannot be asked is taken at its name.
    const ULONGLONG parent_created = creation_time_of(parent);
    const ULONGLONG self_created = creation_time_of(self);
    if (parent_created != 0 && self_created != 0 && parent_created > self_created)
        return {};
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const std::wstring& image = found->second;
    return utf8_of(
        std::u16string_view(reinterpret_cast<const char16_t*>(image.data()), image.size()));
}

// USEROBJECTFLAGS and WSF_VISIBLE, from winuser.h, and
// GetUserObjectInformationW, from the system's user32.dll, looked up rather
// than linked so that the program imports from kernel32.dll and the C
// runtime alone; loaded only for a start that may be a desktop one.
constexpr int user_object_flags_index = 1;  // UOI_FLAGS
constexpr DWORD window_station_visible_flag = 0x0001;  // WSF_VISIBLE
using user_object_information = BOOL(WINAPI*)(HANDLE, int, void*, DWORD, DWORD*);
using process_window_station = HANDLE(WINAPI*)();

// Whether the window station of this process is visible: its windows are
// shown on a screen, as the interactive user's are; a service's, or a
// task's run whether a user is logged on or not, is not.
bool window_station_is_visible() {
    HMODULE user = LoadLibraryW(L"user32.dll");
    if (user == nullptr)
        return false;
    const auto station = reinterpret_cast<process_window_station>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetProcessWindowStation")));
    const auto information = reinterpret_cast<user_object_information>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetUserObjectInformationW")));
    bool visible = false;
    if (station != nullptr && information != nullptr) {
        struct {
            BOOL inherit;
            BOOL reserved;
            DWORD flags;
        } flags{};  // USEROBJECTFLAGS
        DWORD needed = 0;
        HANDLE handle = station();
        visible = handle != nullptr &&
                  information(handle, user_object_flags_index, &flags, sizeof flags, &needed) != 0 &&
                  (flags.flags & window_station_visible_flag) != 0;
    }
    // user32.dll stays loaded: a library once loaded may have started
    // threads or hooks that expect it there until the process ends.
    return visible;
}

}  // namespace

console_start console_start_facts() {
    console_start start;
    // The processes attached to this console: this program alone when the
    // console was opened for it, as Explorer does; a Command Prompt, a batch
    // file's interpreter or a console program that started this one shares
    // its console and is counted too.
    DWORD processes[2];
    start.console_is_own = GetConsoleProcessList(processes, 2) == 1;
    // A console made without a window (CREATE_NO_WINDOW) has none to show;
    // a new console's window starts as the starter's startup information
    // says (desktop.hpp reads it).
    start.console_has_window = GetConsoleWindow() != nullptr;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    start.show_command_given = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
    start.show_command = startup.wShowWindow;
    static_assert(show_hidden == SW_HIDE);
    start.input_is_console = is_console(GetStdHandle(STD_INPUT_HANDLE));
    start.error_is_console = is_console(GetStdHandle(STD_ERROR_HANDLE));
    // The list of processes and the window station cost a start more than
    // the rest together, and matter only for a console of its own: a
    // Command Prompt's run, the most frequent, never asks for them.
    if (start.console_is_own) {
        start.parent_image = parent_image_name();
        start.window_station_visible = window_station_is_visible();
    }
    return start;
}
