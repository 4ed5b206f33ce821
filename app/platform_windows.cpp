#include "platform.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace {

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
    // Volume serial number and file index name the file itself, as device
    // and inode numbers do elsewhere: hard links and any spelling of the
    // name (case, short names, "." and "..") lead to the same pair.
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = (static_cast<std::uintmax_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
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

}  // namespace

std::FILE* open_path(const wchar_t* path, const char* mode) {
    // Opened in text mode, as every report file was; take_over_line_ends
    // then puts a file that is not a console into binary mode.
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path, wide_mode.c_str());
}

file_facts facts_of_stream(std::FILE* stream) {
    return facts_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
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

bool take_over_line_ends(std::FILE* input, std::FILE* output) {
    // A console keeps the C runtime's text mode, which reads what is typed
    // and shows what is written in the console's own way; its lines are few.
    // Files and pipes are binary, and the program applies the rules.
    const int in = _fileno(input);
    const int out = _fileno(output);
    if (in < 0 || out < 0 || _isatty(in) != 0 || _isatty(out) != 0)
        return false;
    // Neither call can fail on an open descriptor and a valid mode.
    _setmode(in, _O_BINARY);
    _setmode(out, _O_BINARY);
    // The filter hands over a block's kept lines at once: unbuffered, each
    // goes out in one write, where the stream's 4 KiB buffer made it two
    // (a large one and the rest), about 0.95 of the time under wine.
    std::setvbuf(output, nullptr, _IONBF, 0);
    return true;
}

read_result read_descriptor(std::FILE* stream, char* buffer, std::size_t size) {
    // The C runtime's own read returns what a pipe or console has at hand
    // instead of waiting for the rest.  A console, left in text mode, has
    // CR LF read as a line-feed here.
    const auto count = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
    const int got = _read(_fileno(stream), buffer, count);
    if (got < 0)
        return {0, errno != 0 ? errno : EIO};
    return {static_cast<std::size_t>(got), 0};
}

void reserve_standard_streams() {
    // Nothing to do: the C runtime keeps descriptors 0, 1 and 2 for the
    // standard streams even when the process starts without them, so a file
    // opened later never takes one of those numbers.
}

bool open_the_wrong_way(std::FILE*, bool) {
    // No stand-ins are put in place here (see reserve_standard_streams),
    // and a missing or wrong-way standard stream fails at its first use.
    return false;
}

bool reader_has_gone(int error) {
    // A write to a pipe whose reader has gone fails with ERROR_NO_DATA ("the
    // pipe is being closed"; wine says ERROR_PIPE_NOT_CONNECTED), which the
    // C runtime reports as EINVAL; its _doserrno keeps the system's own code.
    if (error == EPIPE)
        return true;
    const unsigned long code = _doserrno;
    return error == EINVAL && (code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED ||
                               code == ERROR_BROKEN_PIPE);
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

void write_to_standard_error(std::string_view line) {
    // A console shows UTF-16 text whatever its code page, so it gets the line
    // through WriteConsoleW.  A redirected standard error (a file or pipe)
    // gets UTF-8 bytes through the C runtime's text stream, which writes the
    // line-feed as CR LF.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
    DWORD console_mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &console_mode) != 0) {
        const std::wstring wide = widened(line);
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                          nullptr) != 0)
            return;
    }
    // One write, so that reports from parallel runs do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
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
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    start.input_is_console =
        input != INVALID_HANDLE_VALUE && input != nullptr && GetConsoleMode(input, &mode) != 0;
    return start;
}

void wait_for_a_key() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // The key that opened the program may still be waiting to be read.
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD count = 0;
    while (ReadConsoleInputW(input, &record, 1, &count) != 0 && count == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            return;
    }
}
