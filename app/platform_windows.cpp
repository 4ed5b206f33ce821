#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "console_pieces.hpp"
#include "copies.hpp"
#include "system_errors.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>
#include <ntsecapi.h>
#include <fcntl.h>
#include <io.h>

namespace {

// Returns the system's handle under a C runtime stream, or
// INVALID_HANDLE_VALUE.
HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Whether `handle` is a console's.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           GetConsoleMode(handle, &mode) != 0;
}

// Returns the facts about the file behind an open handle.
file_facts facts_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
        GetFileInformationByHandle(handle, &info) == 0)
        return {};
    file_facts facts;
    facts.known = true;
    facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.directory && GetFileType(handle) == FILE_TYPE_DISK;
    // Volume serial number and file id name the file itself, as device and
    // inode numbers do elsewhere: hard links and any spelling of the name
    // (case, short names, "." and "..") lead to the same pair
    // (file_identity.hpp).
    windows_file_numbers numbers;
    numbers.volume_serial = info.dwVolumeSerialNumber;
    numbers.index_high = info.nFileIndexHigh;
    numbers.index_low = info.nFileIndexLow;
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
        numbers.file_id_answered = true;
        numbers.file_id_volume = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == sizeof numbers.file_id);
        std::memcpy(numbers.file_id.data(), id.FileId.Identifier, sizeof numbers.file_id);
    }
    facts.identity = identity_of(numbers);
    return facts;
}

// Returns the UTF-16 form of UTF-8 text; malformed bytes become U+FFFD.
std::wstring widened(std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int wide_size = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
    return wide;
}

// NtQueryInformationFile and the one class of it used here, from the
// system's ntdll.dll, which every process has loaded; looked up rather than
// linked, so that the program imports from kernel32.dll and the C runtime
// alone.
struct file_access_information {
    ACCESS_MASK access_flags;
};
constexpr int file_access_information_class = 8;  // FileAccessInformation
using query_information_file = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);

// Sets `access` to the rights that `handle` was opened with, as the system
// will check them at every read and write.  Returns false when they cannot
// be had.
//
// What this cannot tell, and so is found only at the first read or write:
//  - the console's own handles: before Windows 8 they are no kernel objects
//    at all, and since then both the input and the screen buffers are opened
//    for reading and writing, so the input buffer given as standard output
//    passes;
//  - a file, pipe or device that allows the direction but fails when used:
//    a share that drops, a disk that fails, a pipe whose other end
//    disconnects it, a range of a file locked by another process.  Nothing
//    short of reading or writing shows these, and a trial read or write
//    could wait, or take bytes that belong to the report.
bool granted_access(HANDLE handle, ACCESS_MASK& access) {
    static const auto query = reinterpret_cast<query_information_file>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr)
        return false;
    IO_STATUS_BLOCK status{};
    file_access_information information{};
    if (query(handle, &status, &information, sizeof information,
              file_access_information_class) < 0)
        return false;
    access = information.access_flags;
    return true;
}

// Returns the errno for a failed _read, _write or fclose, called at once,
// while _doserrno still holds the system's code for the failure (cleared
// before the call): named from that code (system_errors.hpp), since the C
// runtime's own guess calls a full disk "Bad file descriptor" and a pipe
// whose other end has gone (ERROR_NO_DATA, "the pipe is being closed", and
// under wine ERROR_PIPE_NOT_CONNECTED) an invalid argument.  Without a
// system code the failure is the C runtime's own check of the arguments,
// and errno says what it found.
int error_of_failed_call() {
    const auto code = static_cast<std::uint32_t>(_doserrno);
    if (code != 0)
        return errno_of_windows_error(code);
    return errno != 0 ? errno : EIO;
}

// Clears errno and _doserrno before a C runtime call that may fail.
void clear_errors() {
    errno = 0;
    _doserrno = 0;
    SetLastError(NO_ERROR);
}

// Returns the errno for the failed Windows call just made.
int error_of_last_call() {
    const int error = errno_of_windows_error(GetLastError());
    return error != 0 ? error : EIO;
}

// Returns the errno for a failed MoveFileExW of a new file to `target`,
// called at once, while the thread's last error is the move's.
int error_of_failed_move(const wchar_t* target) {
    (void)target;
    return error_of_last_call();
}

// The new file that an interrupt removes (remove_on_interrupt).  The
// console's handler runs in a thread of its own, which may come while the
// main thread sets it: the flag is set only once the name is whole.
wchar_t interrupted_file[32768];
volatile LONG interrupt_removes = 0;

// Removes the new file at Ctrl+C, Ctrl+Break or the closing of the console
// window, then leaves the event to the system's own handler, which ends the
// process as it would have.  The file is open and shared for deleting: it
// goes when the process's handles close.
BOOL WINAPI remove_at_console_event(DWORD event) {
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) &&
        InterlockedCompareExchange(&interrupt_removes, 0, 0) != 0)
        DeleteFileW(interrupted_file);
    return FALSE;
}

// Writes all of `bytes` to `handle` with the system's own write, as the C
// runtime's does in binary mode, so that a failure is named from the
// system's code: a disk that fills takes the bytes that fit, and the next
// write fails with ERROR_DISK_FULL, where the C runtime calls the short
// write a failure named from whatever code the thread last held ("Bad file
// descriptor", under wine).  Returns 0 or the errno of the failed write.
int write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD put = 0;
        if (WriteFile(handle, bytes.data(), count, &put, nullptr) == 0)
            return error_of_last_call();
        if (put == 0)
            return ENOSPC;
        bytes.remove_prefix(put);
    }
    return 0;
}

// Writes UTF-16 text to the console `console`.  Returns 0 or EIO.
int write_units(HANDLE console, std::wstring_view units) {
    const bool written = write_in_pieces(units, [console](std::wstring_view piece) {
        DWORD taken = 0;
        if (WriteConsoleW(console, piece.data(), static_cast<DWORD>(piece.size()), &taken,
                          nullptr) == 0)
            return DWORD{0};
        return taken;
    });
    return written ? 0 : EIO;
}

// The UTF-16 report on its way to standard output's console: the program
// writes at most one copy there.
console_units shown_report;

// Shows UTF-16 text (in `encoding`'s byte order) on the console under
// `stream`.  Returns 0 or the errno of the failed write.
int show_units(std::FILE* stream, std::string_view bytes, text_encoding encoding) {
    // WriteConsoleW takes units in the machine's order, whatever the
    // console's code page.
    shown_report.big_endian = encoding == text_encoding::utf16_big_endian;
    std::wstring units;
    units.reserve(bytes.size() / 2 + 2);
    take_units(shown_report, bytes, units);
    return write_units(handle_of(stream), units);
}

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
    return path_for_report(found->second);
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

std::FILE* open_path(const wchar_t* path, const char* mode) {
    // Opened in text mode, as every report file was; prepare_streams then
    // puts a stream that is not an input from a character device into
    // binary mode.
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path, wide_mode.c_str());
}

std::FILE* create_new_file(const wchar_t* path) {
    // CREATE_NEW: a file of that name is never opened, and with
    // FILE_FLAG_OPEN_REPARSE_POINT a link of that name is never followed to
    // create its target.  The default security: the folder's inherited
    // rights.  Others may read the new file, and delete or rename it, as
    // they could the copy it becomes.
    const HANDLE handle =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = error_of_last_call();
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* stream = descriptor == -1 ? nullptr : _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        if (descriptor == -1)
            CloseHandle(handle);
        else
            _close(descriptor);
        DeleteFileW(path);
        errno = EMFILE;
    }
    return stream;
}

int give_permissions_of(std::FILE*, const file_facts&) {
    // The rights the new file inherited from its folder are the ones a
    // report there inherits; rights given to the report itself, beyond
    // those, are not carried over (create_new_file).
    return 0;
}

int settle_on_disk(std::FILE* stream) {
    // A write that the cache took may still fail on its way to the disk (a
    // full disk, a share that dropped): it fails here instead.
    if (FlushFileBuffers(handle_of(stream)) == 0)
        return error_of_last_call();
    return 0;
}

int close_file(std::FILE* stream) {
    clear_errors();
    if (std::fclose(stream) != 0)
        return error_of_failed_call();
    return 0;
}

int move_new_file(const wchar_t* written, const wchar_t* target, bool may_replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails with
    // ERROR_ALREADY_EXISTS on a name that any file holds, checked by the
    // file system as the move is made.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (may_replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(written, target, flags) == 0)
        return error_of_failed_move(target);
    return 0;
}

void remove_file(const wchar_t* path) {
    DeleteFileW(path);
}

int random_bytes(unsigned char* bytes, std::size_t size) {
    // RtlGenRandom, advapi32.dll's SystemFunction036: the system's own
    // source, in a DLL that the stack protector already needs.
    while (size != 0) {
        const auto count = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
        if (RtlGenRandom(bytes, count) == FALSE)
            return EIO;
        bytes += count;
        size -= count;
    }
    return 0;
}

std::size_t longest_name(const wchar_t*) {
    // Every Windows file system takes 255 UTF-16 units in a name.
    return 255;
}

void remove_on_interrupt(const wchar_t* path) {
    static const bool caught = SetConsoleCtrlHandler(remove_at_console_event, TRUE) != 0;
    (void)caught;
    InterlockedExchange(&interrupt_removes, 0);
    if (path == nullptr || std::wcslen(path) >= std::size(interrupted_file))
        return;
    std::wcscpy(interrupted_file, path);
    InterlockedExchange(&interrupt_removes, 1);
}

void ignore_file_size_signal() {
    // Windows has no limit on a file's size that ends a run.
}

int add_paths_named(const wchar_t* path, std::vector<std::wstring>& found) {
    // cmd hands a program its * and ? as typed; Windows' own tools match
    // them against the names in the folder, the last component only.
    const std::wstring_view pattern(path);
    if (!names_a_pattern(pattern)) {
        found.emplace_back(pattern);
        return 0;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        FindFirstFileExW(path, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return ENOENT;
    std::vector<std::wstring> names;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    if (names.empty())
        return ENOENT;
    // NTFS lists names in order, other file systems as they come.
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names)
        found.push_back(path_in_patterns_folder(pattern, std::wstring_view(name)));
    return 0;
}

file_facts facts_of_stream(std::FILE* stream) {
    return facts_of_handle(handle_of(stream));
}

file_facts facts_of_path(const wchar_t* path) {
    // Opened for its attributes only, so the file is neither created nor
    // emptied; backup semantics let a folder be opened too.
    HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const file_facts facts = facts_of_handle(handle);
    CloseHandle(handle);
    return facts;
}

file_facts facts_of_name(const wchar_t* path) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link is looked at itself, also when
    // what it leads to is gone.
    HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    file_facts facts = facts_of_handle(handle);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    facts.link = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
                 (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                 tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    CloseHandle(handle);
    return facts;
}

text_rules prepare_streams(std::FILE* input, std::FILE* output) {
    // An input that is a character device keeps the C runtime's text mode,
    // which reads what is typed at a console in the console's own way: CR LF
    // as a line-feed, Ctrl+Z as the end.  _isatty says so of every such
    // device, NUL and COM ports too, which the text mode reads in the same
    // way.  Every other stream is binary, so that a report in UTF-16 arrives
    // and leaves byte for byte, and the filter applies the text-stream rules
    // itself; what a console output gets is then what the C runtime's text
    // mode would have written.  Neither call can fail on an open descriptor
    // and a valid mode.
    const int in = _fileno(input);
    if (in >= 0 && _isatty(in) == 0)
        _setmode(in, _O_BINARY);
    if (const int out = _fileno(output); out >= 0)
        _setmode(out, _O_BINARY);
    return text_rules::windows;
}

read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size) {
    // The C runtime's own read returns what a pipe or console has at hand
    // instead of waiting for the rest.  A character device, left in text
    // mode, has CR LF read as a line-feed here.  Every failure counts,
    // whatever the handle: only a read that returns 0 is the end of the
    // input (the C runtime gives that for a pipe whose writer has closed it).
    const int descriptor = _fileno(stream);
    const auto count =
        static_cast<unsigned int>(read_request(size, _isatty(descriptor) != 0, INT_MAX));
    clear_errors();
    const int got = _read(descriptor, buffer, count);
    if (got < 0)
        return {0, error_of_failed_call()};
    return {static_cast<std::size_t>(got), 0};
}

bool is_windows_console(std::FILE* stream) {
    return is_console(handle_of(stream));
}

int show_on_console(std::FILE* stream, std::string_view bytes, text_encoding encoding) {
    if (encoding != text_encoding::eight_bit)
        return show_units(stream, bytes, encoding);
    const HANDLE console = handle_of(stream);
    int error = 0;
    write_in_pieces(bytes, [console, &error](std::string_view piece) {
        error = write_all(console, piece);
        return error == 0 ? piece.size() : 0;
    });
    return error;
}

int finish_on_console(std::FILE* stream) {
    std::wstring units;
    finish_units(shown_report, units);
    return units.empty() ? 0 : write_units(handle_of(stream), units);
}

int write_descriptor(std::FILE* stream, std::string_view bytes) {
    // One write a block, straight to the file, pipe or terminal.
    return write_all(handle_of(stream), bytes);
}

void reserve_standard_streams() {
    // Nothing to do: the C runtime keeps descriptors 0, 1 and 2 for the
    // standard streams even when the process starts without them, so a file
    // opened later never takes one of those numbers.
}

bool open_the_wrong_way(std::FILE* stream, bool to_be_written) {
    // No stand-ins are put in place here (see reserve_standard_streams): a
    // standard stream that the process started without has no handle, or
    // one that is no file, pipe or device (the C runtime's placeholder).
    // Refused now, it fails before the output is emptied, as elsewhere.
    const HANDLE handle = handle_of(stream);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return true;
    SetLastError(NO_ERROR);
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return true;
    ACCESS_MASK access = 0;
    if (!granted_access(handle, access))
        return false;  // cannot tell: the first read or write will
    const ACCESS_MASK needed =
        to_be_written ? FILE_WRITE_DATA | FILE_APPEND_DATA : FILE_READ_DATA;
    return (access & needed) == 0;
}

std::string path_for_report(std::wstring_view path) {
    // UTF-8 can name every file, unlike the ANSI code page; a lone UTF-16
    // surrogate, which no text can hold, is shown as U+FFFD.
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    const int narrow_size =
        WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(narrow_size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, narrow.data(), narrow_size, nullptr,
                        nullptr);
    return narrow;
}

void write_to_standard_error(std::string_view text) {
    // A console shows UTF-16 text whatever its code page, so it gets the text
    // through WriteConsoleW.  A redirected standard error (a file or pipe)
    // gets UTF-8 bytes through the C runtime's text stream, which writes the
    // line-feed as CR LF.
    HANDLE handle = handle_of(stderr);
    if (is_console(handle) && write_units(handle, widened(text)) == 0)
        return;
    // One write, so that reports from parallel runs do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);  // a question must be out before its answer is read
}

bool is_system_help_switch(const wchar_t* argument) {
    // Windows' own console programs print their usage for "/?", so users
    // of this one try it first.
    return std::wcscmp(argument, L"/?") == 0;
}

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

void forget_earlier_keys() {
    // The key that opened the program, or one typed while it worked, may
    // still be waiting to be read.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

key_press next_key_press() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record;
    DWORD count = 0;
    while (ReadConsoleInputW(input, &record, 1, &count) != 0 && count == 1) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (record.EventType == KEY_EVENT && key.bKeyDown)
            return {.read = true,
                    .virtual_key = key.wVirtualKeyCode,
                    .character = static_cast<char32_t>(key.uChar.UnicodeChar)};
    }
    return {};
}
